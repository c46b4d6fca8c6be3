#include "lifecycle/views/conventions_editor.h"

#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "project/project_sheet_model.h"
#include "project/workspace_conventions.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/lifecycle_style.h"

#include <QCheckBox>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

namespace quorl {
namespace {

constexpr double editorCorner = 10;
constexpr int cardPadX = 17;
constexpr int cardPadY = 14;

struct PresetCardText {
    ConventionPreset preset;
    const char *title;
    const char *subtitle;
};
constexpr PresetCardText presetCards[] = {
    {ConventionPreset::vibe, "Vibe code", "No guardrails"},
    {ConventionPreset::balanced, "Balanced", "Core principles without the overhead"},
    {ConventionPreset::production, "Production ready", "Full governance"},
};

QFont cardTitleFont() { return QuorlTheme::font(15.6, QFont::DemiBold); }
QFont cardSubtitleFont() { return QuorlTheme::font(11); }

// A frame drawn as the editor's rounded edge around its group list, with a
// line above every group but the first.
class ConventionGroupFrame final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor line = LifecycleStyle::border.in(palette());
        painter.setPen(QPen(line, 1));
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), editorCorner, editorCorner);
        const auto sections = findChildren<QWidget *>(QStringLiteral("conventionGroup"), Qt::FindDirectChildrenOnly);
        for (const QWidget *section : sections)
            if (section->y() > 1)
                painter.fillRect(QRectF(1, section->y(), width() - 2, 1), line);
    }
};

} // namespace

ConventionPresetCard::ConventionPresetCard(const QString &title, const QString &subtitle, bool chosen, QWidget *parent)
    : QAbstractButton(parent), m_subtitle(subtitle)
{
    setText(title);
    setCheckable(true);
    setChecked(chosen);
    setAssistiveName(*this, title);
    setAssistiveDescription(*this, subtitle);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ConventionPresetCard::sizeHint() const
{
    const QFontMetricsF title(cardTitleFont());
    const QFontMetricsF subtitle(cardSubtitleFont());
    const double width = std::max(title.horizontalAdvance(text()), subtitle.horizontalAdvance(m_subtitle));
    return {int(std::ceil(width)) + 2 * cardPadX, int(std::ceil(title.height() + 2 + subtitle.height())) + 2 * cardPadY};
}

QSize ConventionPresetCard::minimumSizeHint() const
{
    return {2 * cardPadX + 40, sizeHint().height()};
}

void ConventionPresetCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Chosen, the card is filled as the sheet's current step is, and keeps
    // its thin edge: a ring around it is the keyboard's focus alone.
    const bool chosen = isChecked();
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(chosen ? LifecycleStyle::muted.in(palette()) : LifecycleStyle::card.in(palette()));
    painter.setPen(QPen(LifecycleStyle::border.in(palette()), 1));
    painter.drawRoundedRect(card, editorCorner, editorCorner);
    const QFontMetricsF titleMetrics(cardTitleFont());
    const QFontMetricsF subtitleMetrics(cardSubtitleFont());
    const double textWidth = width() - 2 * cardPadX;
    painter.setFont(cardTitleFont());
    painter.setPen(LifecycleStyle::foreground.in(palette()));
    painter.drawText(QRectF(cardPadX, cardPadY, textWidth, titleMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     titleMetrics.elidedText(text(), Qt::ElideRight, textWidth));
    painter.setFont(cardSubtitleFont());
    painter.setPen(LifecycleStyle::mutedForeground.in(palette()));
    painter.drawText(QRectF(cardPadX, cardPadY + titleMetrics.height() + 2, textWidth, subtitleMetrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter,
                     subtitleMetrics.elidedText(m_subtitle, Qt::ElideRight, textWidth));
}

ConventionsEditor::ConventionsEditor(ProjectSheetModel &sheet, QWidget *parent) : QWidget(parent), m_sheet(&sheet)
{
    setObjectName(QStringLiteral("conventionsEditor"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(17);
    m_presets = new QVBoxLayout;
    m_presets->setContentsMargins(0, 0, 0, 0);
    column->addLayout(m_presets);
    auto *frame = new ConventionGroupFrame(this);
    m_groups = new QVBoxLayout(frame);
    m_groups->setContentsMargins(1, 1, 1, 1);
    m_groups->setSpacing(0);
    column->addWidget(frame);
    // Rebuilt after the model changed, outside the click that changed it;
    // the choice a key made keeps the keyboard on the control in its place.
    connect(&sheet, &ProjectSheetModel::changed, this,
            [this] { redrawKeepingFocus(*this, [this] { rebuild(); }); }, Qt::QueuedConnection);
    rebuild();
}

void ConventionsEditor::rebuild()
{
    if (!m_sheet)
        return;
    ProjectSheetModel &sheet = *m_sheet;
    emptyLayout(*m_presets);
    emptyLayout(*m_groups);
    auto *cards = new QHBoxLayout;
    cards->setSpacing(10);
    const std::optional<ConventionPreset> chosen = ConventionPresets::matching(sheet.conventions());
    QPointer<ProjectSheetModel> model = m_sheet;
    for (const PresetCardText &text : presetCards) {
        auto *card = new ConventionPresetCard(QString::fromUtf8(text.title), QString::fromUtf8(text.subtitle),
                                              chosen == text.preset, this);
        card->setObjectName(QStringLiteral("preset-") + QString::fromUtf8(ConventionPresets::rawValue(text.preset)));
        connect(card, &QAbstractButton::clicked, this, [model, preset = text.preset] {
            if (model)
                model->setConventions(ConventionPresets::ids(preset));
        });
        cards->addWidget(card, 1);
    }
    m_presets->addLayout(cards);

    QWidget *frame = m_groups->parentWidget();
    for (const ConventionGroup &group : ConventionGroup::all()) {
        auto *section = new QWidget(frame);
        section->setObjectName(QStringLiteral("conventionGroup"));
        auto *rows = new QVBoxLayout(section);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        const bool open = sheet.expanded().contains(group.id);
        auto *header = new ConventionGroupHeader(QString::fromStdString(group.title),
                                                 QString::fromStdString(sheet.count(group)), open, section);
        header->setObjectName(QStringLiteral("group-") + QString::fromStdString(group.id));
        connect(header, &QAbstractButton::clicked, this, [model, id = group.id] {
            if (model)
                model->toggleExpanded(id);
        });
        rows->addWidget(header);
        if (open) {
            auto *grid = new QGridLayout;
            grid->setContentsMargins(34, 5, 14, 10);
            grid->setHorizontalSpacing(19);
            grid->setVerticalSpacing(5);
            for (std::size_t index = 0; index < group.items.size(); ++index) {
                const std::string &id = group.items[index];
                auto *box = new QCheckBox(QString::fromStdString(WorkspaceConventions::label(id)), section);
                box->setObjectName(QString::fromStdString(id));
                box->setFont(QuorlTheme::font(14.4));
                box->setChecked(sheet.conventions().contains(id));
                connect(box, &QCheckBox::clicked, this, [model, id] {
                    if (model)
                        model->toggle(id);
                });
                grid->addWidget(box, int(index / 2), int(index % 2));
            }
            grid->setColumnStretch(0, 1);
            grid->setColumnStretch(1, 1);
            rows->addLayout(grid);
        }
        m_groups->addWidget(section);
    }
}

ConventionGroupHeader::ConventionGroupHeader(const QString &title, const QString &count, bool open, QWidget *parent)
    : QAbstractButton(parent), m_count(count), m_open(open)
{
    setText(title);
    setAssistiveName(*this, title + QStringLiteral(", ") + count);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ConventionGroupHeader::sizeHint() const
{
    const QFontMetricsF title(QuorlTheme::font(14.4, QFont::DemiBold));
    return {240, int(std::ceil(title.height())) + 14};
}

void ConventionGroupHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor muted = LifecycleStyle::mutedForeground.in(palette());
    const double chevron = 9;
    const QImage mark = drawSymbol(m_open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), chevron,
                                   muted, devicePixelRatioF());
    painter.drawImage(QRectF(12 + (12 - chevron) / 2, (height() - chevron) / 2, chevron, chevron), mark);
    const QFont countFont = QuorlTheme::font(11);
    const double countWidth = QFontMetricsF(countFont).horizontalAdvance(m_count) + 1;
    painter.setFont(countFont);
    painter.setPen(muted);
    painter.drawText(QRectF(width() - 12 - countWidth, 0, countWidth, height()), Qt::AlignRight | Qt::AlignVCenter,
                     m_count);
    painter.setFont(QuorlTheme::font(14.4, QFont::DemiBold));
    painter.setPen(LifecycleStyle::foreground.in(palette()));
    painter.drawText(QRectF(12 + 12 + 7, 0, width() - 31 - countWidth - 19, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
}

} // namespace quorl
