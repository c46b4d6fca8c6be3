#include "lifecycle/views/proposal/proposal_view.h"

#include "lifecycle/views/bars/stage_bar.h"
#include "lifecycle/views/cards/lifecycle_chips.h"
#include "lifecycle/views/proposal/proposal_sign_bar.h"
#include "lifecycle/views/proposal/proposal_tag.h"
#include "lifecycle/views/proposal/proposal_view_parts.h"
#include "widgets/style/tab_order.h"
#include "widgets/text/elided_label.h"
#include "widgets/text/own_markup.h"
#include "widgets/text/symbol_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorl {

using namespace ProposalViewParts;

namespace {

constexpr int proposalColumnMostWidth = 998;

// Paints the page's warm tint behind the scrolling document.
class ProposalPage final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), LifecycleStyle::background.in(palette()));
        painter.fillRect(rect(), LifecycleStyle::windowTint.in(palette()));
    }
};

// The out-of-date banner's amber wash and its top rule.
class ProposalBanner final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            QPainter painter(this);
            painter.fillRect(rect(), LifecycleStyle::background.in(palette()));
            painter.fillRect(rect(), faded(LifecycleStyle::amber.in(palette()), 0.18));
            painter.fillRect(QRect(0, 0, width(), 1), LifecycleStyle::border.in(palette()));
        }
        QLabel::paintEvent(event);
    }
};

QLabel *oneLine(QLabel *label, const QString &help)
{
    label->setToolTip(help);
    label->setWordWrap(false);
    return label;
}

} // namespace

ProposalView::ProposalView(LifecycleActionSource &model, ProposalDocument document,
                           std::shared_ptr<ProjectStore> store, QWidget *parent)
    : QWidget(parent), m_model(model), m_document(std::move(document)), m_store(std::move(store))
{
    QVBoxLayout *frame = column(this, 0);
    auto *scroll = new QScrollArea(this);
    passTabThrough(*scroll, QStringLiteral("Proposal"));
    scroll->setObjectName(QStringLiteral("proposalScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new ProposalPage;
    QHBoxLayout *centring = row(page, 0);
    m_content = new QWidget(page);
    m_content->setObjectName(QStringLiteral("proposalColumn"));
    m_content->setMaximumWidth(proposalColumnMostWidth);
    m_column = column(m_content, 33.6);
    m_column->setContentsMargins(38, 34, 38, 58);
    centring->addStretch(1);
    centring->addWidget(m_content, 100);
    centring->addStretch(1);
    scroll->setWidget(page);
    frame->addWidget(scroll, 1);

    m_banner = new ProposalBanner(QStringLiteral("Out of date: the stories changed after this was written."), this);
    m_banner->setObjectName(QStringLiteral("outOfDate"));
    m_banner->setFont(QuorlTheme::font(14.4));
    m_banner->setContentsMargins(19, 10, 19, 10);
    frame->addWidget(m_banner);
    m_signBar = new ProposalSignBar(m_model, this);
    m_signBar->setObjectName(QStringLiteral("signBar"));
    frame->addWidget(m_signBar);
    rebuild();
}

void ProposalView::setDocument(ProposalDocument document)
{
    if (document == m_document)
        return;
    m_document = std::move(document);
    rebuild();
}

void ProposalView::rebuild()
{
    emptyLater(*m_column);
    m_column->addWidget(head());
    m_column->addWidget(numbers());
    if (!m_document.phases.empty())
        m_column->addWidget(section(QStringLiteral("At a glance"), breakdown()));
    m_column->addWidget(section(QStringLiteral("Quorl's checks of the plan"), checks()));
    for (const ProposalDocument::PhaseBlock &phase : m_document.phases)
        m_column->addWidget(phaseBlock(phase));
    m_column->addWidget(releaseBlock());
    if (!m_document.replans.empty())
        m_column->addWidget(section(QStringLiteral("What the re-plan changed"), replans()));
    if (!m_document.questions.empty())
        m_column->addWidget(section(QStringLiteral("The planner's open questions"), questions()));
    // A short document keeps its sections at their own heights, at the top.
    m_column->addStretch(1);

    m_banner->setVisible(m_document.outOfDate);
    m_signBar->setDocument(m_document);
    m_signBar->setVisible(!m_document.outOfDate && (m_document.waiting || m_document.signedOff));
}

QWidget *ProposalView::head()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("head"));
    QVBoxLayout *lines = column(box, 9.6);
    const ThemeColour tone =
        m_document.waiting || m_document.approved ? proposalGoodText : LifecycleStyle::mutedForeground;
    auto *kicker = new QWidget(box);
    QHBoxLayout *kickerRow = row(kicker, 7.2);
    kickerRow->addWidget(new SymbolView(QStringLiteral("checkmark"), 11, tone, kicker), 0, Qt::AlignVCenter);
    QLabel *kickerText = capitals(QString::fromStdString(m_document.kicker), 11, 0.55, tone, kicker);
    kickerText->setObjectName(QStringLiteral("kicker"));
    kickerRow->addWidget(kickerText, 0, Qt::AlignVCenter);
    if (!m_document.warnings.empty()) {
        kickerRow->addSpacing(5);
        kickerRow->addWidget(new WarningChip(m_document.warnings, kicker), 0, Qt::AlignVCenter);
    }
    kickerRow->addStretch(1);
    lines->addWidget(kicker);

    QLabel *title = text(m_document.title, 33.6, QFont::DemiBold, LifecycleStyle::foreground, box);
    QFont titleFont = title->font();
    titleFont.setLetterSpacing(QFont::AbsoluteSpacing, -0.4);
    title->setFont(titleFont);
    title->setWordWrap(true);
    title->setObjectName(QStringLiteral("title"));
    lines->addWidget(title);
    if (!m_document.paragraph.empty()) {
        QLabel *paragraph = text(m_document.paragraph, 18, QFont::Normal, LifecycleStyle::foreground, box);
        paragraph->setWordWrap(true);
        paragraph->setToolTip(QString::fromStdString(m_document.paragraph));
        paragraph->setMaximumHeight(paragraph->fontMetrics().lineSpacing() * 2 + 6);
        lines->addWidget(paragraph);
    }
    if (!m_document.leavesOut.empty()) {
        QLabel *leavesOut = text(QStringLiteral("<b style=\"font-weight:500\">Leaves out</b> ") +
                                     QString::fromStdString(m_document.leavesOut).toHtmlEscaped(),
                                 15.6, QFont::Normal, LifecycleStyle::mutedForeground, box);
        drawAsOwnMarkup(*leavesOut);
        lines->addWidget(oneLine(leavesOut, QString::fromStdString(m_document.leavesOut)));
    }
    return box;
}

QWidget *ProposalView::numbers()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("numbers"));
    QHBoxLayout *tiles = row(box, 14.4);
    for (const ProposalDocument::Number &number : m_document.numbers) {
        auto *tile = new Card(10, box);
        tile->setObjectName(QStringLiteral("number"));
        QVBoxLayout *lines = column(tile, 2);
        lines->setContentsMargins(14, 12, 14, 12);
        lines->addWidget(text(number.key, 11, QFont::Normal, LifecycleStyle::mutedForeground, tile));
        auto *value = new ElidedLabel(QString::fromStdString(number.value), LifecycleStyle::foreground,
                                      QuorlTheme::font(21.6, QFont::DemiBold), tile);
        value->setObjectName(QStringLiteral("numberValue"));
        value->setLeastScale(0.7);
        lines->addWidget(value);
        QLabel *caption = text(number.caption, 11, QFont::Normal, LifecycleStyle::mutedForeground, tile);
        caption->setWordWrap(true);
        lines->addWidget(caption);
        lines->addStretch(1);
        if (number.attention)
            tile->setProperty("attention", true);
        tiles->addWidget(tile, 1);
    }
    return box;
}

QWidget *ProposalView::breakdown()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("breakdown"));
    QVBoxLayout *groups = column(box, 14.4);
    for (const ProposalDocument::PhaseBlock &phase : m_document.phases) {
        auto *group = new QWidget(box);
        QVBoxLayout *lines = column(group, 4.8);
        auto *phaseRow = new QWidget(group);
        QHBoxLayout *items = row(phaseRow, 9.6);
        items->addWidget(capitals(QString::fromStdString(phase.label), 10, 0.5, LifecycleStyle::mutedForeground,
                                  phaseRow),
                         0, Qt::AlignBaseline);
        items->addWidget(text(phase.name, 15.6, QFont::DemiBold, LifecycleStyle::foreground, phaseRow), 0,
                         Qt::AlignBaseline);
        if (!phase.proves.empty())
            items->addWidget(oneLine(text("proves " + phase.proves, 14.4, QFont::Normal,
                                          LifecycleStyle::mutedForeground, phaseRow),
                                     QString::fromStdString(phase.proves)),
                             0, Qt::AlignBaseline);
        items->addStretch(1);
        lines->addWidget(phaseRow);
        for (const ProposalDocument::Story &story : phase.stories) {
            auto *outline = new QWidget(group);
            QVBoxLayout *storyLines = column(outline, 1);
            storyLines->setContentsMargins(14, 0, 0, 0);
            auto *storyRow = new QWidget(outline);
            QHBoxLayout *storyItems = row(storyRow, 9.6);
            storyItems->addWidget(text(story.title, 15.6, QFont::Medium, LifecycleStyle::foreground, storyRow));
            if (story.focus && !story.focus->empty())
                storyItems->addWidget(oneLine(text(*story.focus, 14.4, QFont::Normal,
                                                   LifecycleStyle::mutedForeground, storyRow),
                                              QString::fromStdString(*story.focus)));
            storyItems->addStretch(1);
            if (m_document.approved)
                storyItems->addWidget(new StageBar(story.segments, StageBarForm::short_, false, {}, story.notStarted,
                                                   storyRow));
            storyLines->addWidget(storyRow);
            for (const ProposalDocument::Chunk &chunk : story.chunks) {
                auto *line = new QWidget(outline);
                QHBoxLayout *chunkItems = row(line, 9.6);
                chunkItems->setContentsMargins(14, 0, 0, 0);
                const bool signedOff = m_document.approved && chunk.approvedAt;
                if (signedOff) {
                    chunkItems->addWidget(new SymbolView(QStringLiteral("checkmark"), 9, proposalGoodText, line));
                } else {
                    QLabel *marker = text(QString::number(chunk.n), 14.4, QFont::Normal,
                                          m_document.approved && chunk.waiting ? LifecycleStyle::amberText
                                                                               : LifecycleStyle::mutedForeground,
                                          line);
                    marker->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                    marker->setFixedWidth(17);
                    chunkItems->addWidget(marker);
                }
                chunkItems->addWidget(oneLine(text(chunk.what, 14.4, QFont::Normal, LifecycleStyle::foreground, line),
                                              QString::fromStdString(chunk.judge.empty() ? chunk.what
                                                                                         : "Judge: " + chunk.judge)));
                if (chunk.prototype)
                    chunkItems->addWidget(new ProposalTag(QStringLiteral("prototype"), false, false, line));
                chunkItems->addStretch(1);
                if (chunk.surface)
                    chunkItems->addWidget(new TightLabel(surfaceSymbol(chunk.surfaceKind),
                                                         QString::fromStdString(*chunk.surface),
                                                         QuorlTheme::font(14.4), LifecycleStyle::mutedForeground,
                                                         line));
                storyLines->addWidget(line);
            }
            lines->addWidget(outline);
        }
        groups->addWidget(group);
    }
    if (!m_document.surfaces.empty()) {
        QStringList surfaces;
        for (const std::string &surface : m_document.surfaces)
            surfaces << QString::fromStdString(surface);
        groups->addWidget(text(QStringLiteral("On ") + surfaces.join(QStringLiteral(", ")) +
                                   QStringLiteral(" \u00b7 ") + QString::fromStdString(m_document.shipsTo),
                               13.2, QFont::Normal, LifecycleStyle::mutedForeground, box));
    }
    return box;
}

QWidget *ProposalView::checks()
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("checks"));
    QVBoxLayout *rows = column(box, 7.2);
    for (const ProposalDocument::Check &check : m_document.checks) {
        auto *line = new QWidget(box);
        QHBoxLayout *items = row(line, 9.6);
        auto *mark = new SymbolView(check.ok ? QStringLiteral("checkmark") : QStringLiteral("exclamationmark.triangle"),
                                    12, check.ok ? proposalGoodText : LifecycleStyle::amberLine, line);
        mark->setContentsMargins(0, 2, 0, 0);
        items->addWidget(mark, 0, Qt::AlignTop);
        auto *words = new QWidget(line);
        QVBoxLayout *wordLines = column(words, 1);
        QLabel *claim = text(check.text, 15.6, QFont::Normal, LifecycleStyle::foreground, words);
        claim->setWordWrap(true);
        wordLines->addWidget(claim);
        if (check.answer) {
            QLabel *answer = text(*check.answer, 14.4, QFont::Normal, LifecycleStyle::mutedForeground, words);
            answer->setWordWrap(true);
            answer->setObjectName(QStringLiteral("answer"));
            wordLines->addWidget(answer);
        }
        items->addWidget(words, 1);
        rows->addWidget(line);
    }
    return box;
}

} // namespace quorl
