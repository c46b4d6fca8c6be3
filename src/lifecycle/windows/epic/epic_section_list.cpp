#include "lifecycle/windows/epic/epic_section_list.h"

#include "platform/theme/quorl_theme.h"
#include "widgets/cards/status_pill.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_lengths.h"
#include "widgets/text/elided_label.h"
#include "widgets/text/symbol_view.h"
#include "widgets/text/themed_label.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace quorl {

namespace {

// The live dot in its own green, on every ground.
class EpicNavLiveDot final : public QWidget {
public:
    explicit EpicNavLiveDot(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(px(EpicNavButton::liveSize), px(EpicNavButton::liveSize));
        setToolTip(QStringLiteral("live"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromRgb(34, 197, 94));
        painter.drawEllipse(rect());
    }
};

template <typename W>
W *epicNavPassive(W *widget)
{
    // The row takes every click, not its parts.
    widget->setAttribute(Qt::WA_TransparentForMouseEvents);
    return widget;
}

} // namespace

EpicNavButton::EpicNavButton(EpicNavEntry entry, bool selected, QWidget *parent)
    : QAbstractButton(parent), m_entry(std::move(entry)), m_selected(selected)
{
    setObjectName(m_entry.label);
    setCursor(Qt::PointingHandCursor);
    setAssistiveName(*this, m_entry.label);
    if (m_selected)
        setAssistiveDescription(*this, QStringLiteral("selected"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(px(9.6), px(5.76), px(9.6), px(5.76));
    row->setSpacing(px(9.6));
    auto *symbol = epicNavPassive(new SymbolView(
        m_entry.symbol, 12, m_selected ? LifecycleStyle::foreground : LifecycleStyle::mutedForeground, this));
    symbol->setFixedWidth(px(16));
    row->addWidget(symbol);
    auto *label = epicNavPassive(new ElidedLabel(
        m_entry.label, LifecycleStyle::foreground,
        QuorlTheme::font(15.6, m_selected ? QFont::DemiBold : QFont::Normal), this));
    label->setObjectName(QStringLiteral("label"));
    row->addWidget(label, 1);
    if (m_entry.live)
        row->addWidget(new EpicNavLiveDot(this));
    if (m_entry.working) {
        auto *mark = new LifecycleMark(LifecycleMark::Kind::run, 8, this);
        mark->setToolTip(QStringLiteral("working"));
        row->addWidget(mark);
    }
    if (m_entry.badge) {
        auto *badge = epicNavPassive(new ThemedLabel(
            *m_entry.badge, m_entry.attention ? LifecycleStyle::foreground : LifecycleStyle::mutedForeground,
            QuorlTheme::font(12, m_entry.attention ? QFont::DemiBold : QFont::Normal), this));
        badge->setObjectName(QStringLiteral("badge"));
        row->addWidget(badge);
    }
}

QSize EpicNavButton::sizeHint() const
{
    return layout()->sizeHint();
}

void EpicNavButton::paintEvent(QPaintEvent *)
{
    if (!m_selected)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), px(10), px(10));
    painter.fillPath(shape, faded(LifecycleStyle::header.in(palette()), 0.3));
}

EpicSectionList::EpicSectionList(const std::vector<EpicNavEntry> &entries, const EpicSection &picked,
                                 std::function<void(const EpicSection &)> pick, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sectionList"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(px(9.6), px(9.6), px(9.6), px(9.6) + 1);
    column->setSpacing(px(2.4));
    for (const EpicNavEntry &entry : entries) {
        auto *button = new EpicNavButton(entry, entry.section == picked, this);
        connect(button, &QAbstractButton::clicked, this, [pick, section = entry.section] {
            if (pick)
                pick(section);
        });
        column->addWidget(button);
        m_buttons.push_back(button);
    }
}

void EpicSectionList::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(QRect(0, height() - 1, width(), 1), LifecycleStyle::border.in(palette()));
}

} // namespace quorl
