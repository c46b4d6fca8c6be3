#include "workspace_kit/workspace_navigation.h"

#include "app/model/app_model.h"
#include "platform/theme/contrast.h"
#include "platform/theme/symbols.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/assistive_roles.h"
#include "widgets/style/lifecycle_style.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>

#include <cmath>

namespace quorl {

namespace {

constexpr double tabSymbolSide = 16;
constexpr double contentGap = 6;
constexpr double roomAboveBelow = 7.2;

constexpr std::array<SectionTab::Look, WorkspaceNavigation::variantCount> variantLooks{{
    {true, 14.4, 16.8},
    {true, 7.2, 16.8},
    {true, 4.8, 14.4},
    {false, 9.6, 16.8},
}};

class Divider final : public QWidget {
public:
    Divider(QColor colour, QWidget *parent) : QWidget(parent), m_colour(colour)
    {
        setFixedSize(11, 24);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(QRectF(5, 0, 1, 24), faded(m_colour, 0.14));
    }

private:
    QColor m_colour;
};

QFont tabFont(double size)
{
    return QuorlTheme::font(size, QFont::Medium);
}

} // namespace

SectionTab::SectionTab(WorkspaceSection section, Look look, std::function<WorkspaceSection()> selection,
                       std::optional<TabCount> count, QColor foreground, QColor background, QWidget *parent)
    : QAbstractButton(parent),
      m_section(section),
      m_look(look),
      m_selection(std::move(selection)),
      m_count(std::move(count)),
      m_badge(tabCountShown(m_count, section == WorkspaceSection::principles)),
      m_foreground(foreground),
      m_background(background)
{
    // A tab before it announces anything: assistive technology keeps what
    // it first read of a widget.
    announceAsTab(*this);
    const QString name = QString::fromUtf8(title(section).data(), qsizetype(title(section).size()));
    setFont(tabFont(look.textSize));
    setAssistiveName(*this, name);
    setToolTip(m_count ? QString::fromStdString(m_count->help) : name);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Checked to hold the selection, which assistive technology reads as a
    // selected page tab.
    setCheckable(true);
    setChecked(isSelected());
}

void SectionTab::refresh()
{
    setChecked(isSelected());
    update();
}

bool SectionTab::isSelected() const
{
    return mode(m_selection()) == m_section;
}

double SectionTab::iconTrailingRoom() const
{
    const bool counted = m_count && (m_count->live > 0 || (m_count->total && *m_count->total > 0));
    return counted ? 5.8 : 0;
}

QSizeF SectionTab::contentSize() const
{
    const QFontMetricsF metrics(font());
    if (!m_look.titles)
        return {tabSymbolSide + iconTrailingRoom(), std::max(tabSymbolSide, metrics.height())};
    double width = metrics.horizontalAdvance(accessibleName());
    if (m_badge)
        width += contentGap + tabCountBadgeSize(*m_badge).width();
    return {width, metrics.height()};
}

QSize SectionTab::sizeHint() const
{
    const QSizeF content = contentSize();
    return {int(std::ceil(content.width() + m_look.padding * 2)), int(std::ceil(content.height() + roomAboveBelow * 2))};
}

QColor SectionTab::ink() const
{
    return isSelected() ? m_foreground : fadedHolding(m_foreground, inactiveOpacity, m_background, textContrast);
}

void SectionTab::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool selected = isSelected();
    const QRectF bounds(rect());
    if (selected) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(faded(m_foreground, 0.09));
        painter.drawRoundedRect(bounds, 10, 10);
    }
    const QColor ink = this->ink();
    const QSizeF content = contentSize();
    const double left = (bounds.width() - content.width()) / 2;
    const double middle = bounds.center().y();
    if (!m_look.titles) {
        const QRectF icon(left, middle - tabSymbolSide / 2, tabSymbolSide, tabSymbolSide);
        const std::string_view name = symbol(m_section);
        painter.drawImage(icon, drawSymbol(QString::fromUtf8(name.data(), qsizetype(name.size())), tabSymbolSide, ink,
                                           devicePixelRatioF()));
        if (m_badge)
            paintTabCountBadge(painter, QPointF(icon.right() + 9 - tabCountBadgeSize(*m_badge).width(), icon.top() - 7),
                               *m_badge);
        return;
    }
    const QFontMetricsF metrics(font());
    const double textWidth = metrics.horizontalAdvance(accessibleName());
    painter.setFont(font());
    painter.setPen(ink);
    painter.drawText(QRectF(left, 0, textWidth + 1, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     accessibleName());
    if (m_badge) {
        const QSizeF badge = tabCountBadgeSize(*m_badge);
        paintTabCountBadge(painter, QPointF(left + textWidth + contentGap, middle - badge.height() / 2), *m_badge);
    }
}

Binding<WorkspaceSection> navigation(AppModel &model)
{
    QPointer<AppModel> session(&model);
    return {[session] { return session ? session->section() : WorkspaceSection::home; },
            [session](WorkspaceSection section) {
                if (session)
                    session->navigate(section);
            }};
}

WorkspaceNavigation::WorkspaceNavigation(Binding<WorkspaceSection> selection, Counts counts, QColor foreground,
                                         QColor background, QWidget *parent)
    : QWidget(parent)
{
    for (int index = 0; index < variantCount; ++index) {
        auto *row = new QWidget(this);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(5);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        bool first = true;
        for (const auto group : WorkspaceSections::groups()) {
            if (!first)
                layout->addWidget(new Divider(foreground, row), 0, Qt::AlignVCenter);
            first = false;
            for (WorkspaceSection section : group) {
                const auto count = counts.find(section);
                auto *tab = new SectionTab(section, variantLooks[std::size_t(index)], selection.get,
                                           count == counts.end() ? std::nullopt : std::optional(count->second),
                                           foreground, background, row);
                connect(tab, &QAbstractButton::clicked, this, [this, section, set = selection.set] {
                    set(section);
                    for (QWidget *variant : m_variants)
                        for (SectionTab *tab : variant->findChildren<SectionTab *>())
                            tab->refresh();
                });
                layout->addWidget(tab, 0, Qt::AlignVCenter);
            }
        }
        row->adjustSize();
        m_variants[std::size_t(index)] = row;
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    place();
}

SectionTab *WorkspaceNavigation::tab(WorkspaceSection section) const
{
    for (SectionTab *tab : variant(m_shown)->findChildren<SectionTab *>(Qt::FindDirectChildrenOnly))
        if (tab->section() == section)
            return tab;
    return nullptr;
}

QSize WorkspaceNavigation::sizeHint() const
{
    return m_variants.front()->sizeHint();
}

QSize WorkspaceNavigation::minimumSizeHint() const
{
    return {0, m_variants.front()->sizeHint().height()};
}

void WorkspaceNavigation::resizeEvent(QResizeEvent *)
{
    place();
}

// A hidden strip hears of its size only when shown.
void WorkspaceNavigation::showEvent(QShowEvent *)
{
    place();
}

void WorkspaceNavigation::place()
{
    m_shown = variantCount - 1;
    for (int index = 0; index < variantCount; ++index)
        if (m_variants[std::size_t(index)]->sizeHint().width() <= width()) {
            m_shown = index;
            break;
        }
    for (int index = 0; index < variantCount; ++index) {
        QWidget *row = m_variants[std::size_t(index)];
        row->setVisible(index == m_shown);
        const QSize size = row->sizeHint();
        row->setGeometry(0, (height() - size.height()) / 2, size.width(), size.height());
    }
}

} // namespace quorl
