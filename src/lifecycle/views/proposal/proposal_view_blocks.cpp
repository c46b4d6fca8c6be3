#include "conversations/lifecycle/work_format.h"
#include "lifecycle/engine/proposal/line_diff.h"
#include "lifecycle/views/bars/segment_look.h"
#include "lifecycle/views/bars/stage_bar.h"
#include "lifecycle/views/proposal/proposal_sign_bar.h"
#include "lifecycle/views/proposal/proposal_tag.h"
#include "lifecycle/views/proposal/proposal_view.h"
#include "lifecycle/views/proposal/proposal_view_parts.h"
#include "platform/theme/sizes.h"
#include "widgets/style/focus_ring.h"
#include "widgets/text/own_markup.h"
#include "widgets/text/symbol_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorl {

using namespace ProposalViewParts;

namespace {

using DiffKind = ProposalDocument::DiffLine::Kind;

// A chunk's number in a ring, or a white checkmark on a green disc once the
// person signed it off.
class ChunkMarker final : public QWidget {
public:
    ChunkMarker(int n, bool signedOff, bool waiting, QWidget *parent)
        : QWidget(parent), m_n(n), m_signedOff(signedOff), m_waiting(waiting)
    {
        setFixedSize(24, 24);
        setFont(QuorlTheme::font(11));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF ring = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        if (m_signedOff) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(LifecycleStyle::success.in(palette()));
            painter.drawEllipse(ring);
            QFont mark = font();
            mark.setBold(true);
            mark.setPointSizeF(fontPointSize(9));
            painter.setFont(mark);
            painter.setPen(Qt::white);
            painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("\u2713"));
            return;
        }
        painter.setPen(QPen((m_waiting ? LifecycleStyle::amberLine : LifecycleStyle::border).in(palette()), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(ring);
        painter.setPen(LifecycleStyle::mutedForeground.in(palette()));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(m_n));
    }

private:
    int m_n;
    bool m_signedOff;
    bool m_waiting;
};

// The story-gate pill: a capsule outline around its words.
class GatePill final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QPen(LifecycleStyle::border.in(palette()), 1));
            const QRectF bounds = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
            painter.drawRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
        }
        QLabel::paintEvent(event);
    }
};

// One line of a re-plan's diff, washed in its kind's colour when it changed.
class DiffRow final : public QWidget {
public:
    DiffRow(DiffKind kind, QWidget *parent) : QWidget(parent), m_kind(kind) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (m_kind == DiffKind::same)
            return;
        QPainter painter(this);
        const ThemeColour tone = m_kind == DiffKind::added ? LifecycleStyle::success : LifecycleStyle::red;
        painter.fillRect(rect(), faded(tone.in(palette()), 0.08));
    }

private:
    DiffKind m_kind;
};

QString escaped(const std::string &text)
{
    return QString::fromStdString(text).toHtmlEscaped();
}

QWidget *phaseHeading(const QString &label, const std::string &name, QWidget *parent)
{
    auto *heading = new Ruled(LifecycleStyle::border, 1, parent);
    QHBoxLayout *items = row(heading, 12);
    items->setContentsMargins(0, 19, 0, 0);
    items->addWidget(capitals(label, 13.2, 0.6, LifecycleStyle::mutedForeground, heading), 0, Qt::AlignBaseline);
    items->addWidget(text(name, 20.4, QFont::DemiBold, LifecycleStyle::foreground, heading), 0, Qt::AlignBaseline);
    items->addStretch(1);
    return heading;
}

QLabel *resultLine(const std::string &result, ThemeColour colour, QWidget *parent)
{
    QLabel *line = text(result, 14.4, QFont::Medium, colour, parent);
    line->setObjectName(QStringLiteral("result"));
    return line;
}

} // namespace

QWidget *ProposalView::cancelControl(GateKind kind, QUuid subject)
{
    auto *cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName(QStringLiteral("cancelGate"));
    cancel->setFlat(true);
    cancel->setCursor(Qt::PointingHandCursor);
    cancel->setFont(QuorlTheme::font(14.4));
    // The focus ring runs along the link's inner edge, clear of the text.
    cancel->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0 %1px; color: %2; }")
                              .arg(FocusRing::clearance)
                              .arg(LifecycleStyle::link.in(palette()).name()));
    connect(cancel, &QPushButton::clicked, this, [this, kind, subject] { m_signBar->cancelGate(kind, subject); });
    return cancel;
}

QWidget *ProposalView::phaseBlock(const ProposalDocument::PhaseBlock &phase)
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("phase"));
    QVBoxLayout *parts = column(block, 14.4);
    parts->addWidget(phaseHeading(QString::fromStdString(phase.label), phase.name, block));
    auto *lines = new QWidget(block);
    QVBoxLayout *lineColumn = column(lines, 2);
    QLabel *proves = text(QStringLiteral("<span style=\"color:%1; font-weight:500\">Proves: </span>%2")
                              .arg(LifecycleStyle::foreground.in(palette()).name(),
                                   escaped(phase.proves + " \u00b7 " + phase.gate)),
                          14.4, QFont::Normal, LifecycleStyle::mutedForeground, lines);
    drawAsOwnMarkup(*proves);
    proves->setWordWrap(true);
    lineColumn->addWidget(proves);
    if (phase.result) {
        auto *resultRow = new QWidget(lines);
        QHBoxLayout *items = row(resultRow, 9.6);
        QLabel *result = resultLine(*phase.result, LifecycleStyle::mutedForeground, resultRow);
        if (phase.resultTone) {
            QPalette colours = result->palette();
            colours.setColor(QPalette::WindowText, fill(*phase.resultTone, palette()));
            result->setPalette(colours);
        }
        items->addWidget(result, 0, Qt::AlignBaseline);
        if (phase.running)
            items->addWidget(cancelControl(GateKind::phase, *phase.running), 0, Qt::AlignBaseline);
        items->addStretch(1);
        lineColumn->addWidget(resultRow);
    }
    parts->addWidget(lines);
    for (const ProposalDocument::Story &story : phase.stories)
        parts->addWidget(storyBlock(story));
    return block;
}

QWidget *ProposalView::storyBlock(const ProposalDocument::Story &story)
{
    auto *card = new Card(12);
    card->setObjectName(QStringLiteral("story"));
    QVBoxLayout *parts = column(card, 9.6);
    parts->setContentsMargins(19, 17, 19, 17);
    auto *titleRow = new QWidget(card);
    QHBoxLayout *items = row(titleRow, 9.6);
    items->addWidget(text(story.title, 18, QFont::DemiBold, LifecycleStyle::foreground, titleRow), 0,
                     Qt::AlignBaseline);
    items->addStretch(1);
    if (m_document.approved)
        items->addWidget(new StageBar(story.segments, StageBarForm::short_, false, {}, story.notStarted, titleRow));
    if (!story.touches.empty()) {
        QStringList touches;
        for (const std::string &path : story.touches)
            touches << QString::fromStdString(path);
        items->addWidget(text(QStringLiteral("touches ") + touches.join(QStringLiteral(" \u00b7 ")), 11,
                              QFont::Normal, LifecycleStyle::mutedForeground, titleRow),
                         0, Qt::AlignBaseline);
    }
    parts->addWidget(titleRow);
    if (story.focus && !story.focus->empty()) {
        QLabel *focus = text(*story.focus, 15.6, QFont::Normal, LifecycleStyle::mutedForeground, card);
        focus->setWordWrap(true);
        parts->addWidget(focus);
    }
    auto *chunks = new QWidget(card);
    QVBoxLayout *chunkColumn = column(chunks, 0);
    for (const ProposalDocument::Chunk &chunk : story.chunks)
        chunkColumn->addWidget(chunkRow(chunk));
    parts->addWidget(chunks);

    auto *gateLine = new Ruled(LifecycleStyle::border, 0.7, card);
    QHBoxLayout *gateItems = row(gateLine, 0);
    gateItems->setContentsMargins(0, 10, 0, 0);
    auto *pill = new GatePill(QStringLiteral("<span style=\"color:%1; font-weight:600\">Story gate</span>&nbsp; %2")
                                  .arg(LifecycleStyle::foreground.in(palette()).name(),
                                       story.gate.empty() ? QStringLiteral("no tests") : escaped(story.gate)),
                              gateLine);
    pill->setObjectName(QStringLiteral("storyGate"));
    drawAsOwnMarkup(*pill);
    pill->setFont(QuorlTheme::font(11));
    QPalette colours = pill->palette();
    colours.setColor(QPalette::WindowText, LifecycleStyle::mutedForeground.in(colours));
    pill->setPalette(colours);
    pill->setContentsMargins(10, 2, 10, 2);
    gateItems->addWidget(pill);
    gateItems->addStretch(1);
    parts->addWidget(gateLine);
    return card;
}

QWidget *ProposalView::chunkRow(const ProposalDocument::Chunk &chunk)
{
    auto *line = new Ruled(LifecycleStyle::border, 0.7);
    line->setObjectName(QStringLiteral("chunk"));
    QHBoxLayout *items = row(line, 12);
    items->setContentsMargins(0, 10, 0, 10);
    const bool signedOff = m_document.approved && chunk.approvedAt;
    items->addWidget(new ChunkMarker(chunk.n, signedOff, m_document.approved && chunk.waiting, line), 0,
                     Qt::AlignTop);
    auto *words = new QWidget(line);
    QVBoxLayout *wordLines = column(words, 2);
    auto *whatRow = new QWidget(words);
    QHBoxLayout *whatItems = row(whatRow, 7.2);
    whatItems->addWidget(text(chunk.what, 15.6, QFont::DemiBold, LifecycleStyle::foreground, whatRow), 0,
                         Qt::AlignVCenter);
    if (chunk.prototype)
        whatItems->addWidget(new ProposalTag(QStringLiteral("direction only"), false, false, whatRow), 0,
                             Qt::AlignVCenter);
    if (m_document.approved && chunk.approvedAt)
        whatItems->addWidget(new ProposalTag(QStringLiteral("approved ") +
                                                 QString::fromStdString(WorkFormat::date(*chunk.approvedAt)),
                                             true, false, whatRow),
                             0, Qt::AlignVCenter);
    else if (m_document.approved && chunk.waiting)
        whatItems->addWidget(new ProposalTag(QStringLiteral("your look"), false, true, whatRow), 0, Qt::AlignVCenter);
    whatItems->addStretch(1);
    wordLines->addWidget(whatRow);
    if (!chunk.judge.empty() || !chunk.notJudge.empty()) {
        QString judging;
        if (!chunk.judge.empty())
            judging = QStringLiteral("<span style=\"color:%1; font-weight:500\">Judge: </span>%2")
                          .arg(LifecycleStyle::foreground.in(palette()).name(), escaped(chunk.judge));
        if (!chunk.notJudge.empty())
            judging += (chunk.judge.empty() ? QString() : QStringLiteral(" ")) + QStringLiteral("Not: ") +
                       escaped(chunk.notJudge);
        QLabel *judge = text(judging, 14.4, QFont::Normal, LifecycleStyle::mutedForeground, words);
        drawAsOwnMarkup(*judge);
        judge->setWordWrap(true);
        judge->setObjectName(QStringLiteral("judge"));
        wordLines->addWidget(judge);
    }
    items->addWidget(words, 1);
    if (chunk.surface) {
        auto *surface = new TightLabel(surfaceSymbol(chunk.surfaceKind), QString::fromStdString(*chunk.surface),
                                       QuorlTheme::font(11), LifecycleStyle::mutedForeground, line);
        surface->setContentsMargins(0, 1, 0, 0);
        surface->setObjectName(QStringLiteral("surface"));
        items->addWidget(surface, 0, Qt::AlignTop);
    }
    return line;
}

QWidget *ProposalView::releaseBlock()
{
    auto *block = new QWidget;
    block->setObjectName(QStringLiteral("release"));
    QVBoxLayout *parts = column(block, 14.4);
    parts->addWidget(phaseHeading(QStringLiteral("Gate"), m_document.releaseTarget, block));
    QLabel *release = text(m_document.release, 14.4, QFont::Normal, LifecycleStyle::mutedForeground, block);
    release->setWordWrap(true);
    parts->addWidget(release);
    if (m_document.releaseResult) {
        auto *resultRow = new QWidget(block);
        QHBoxLayout *items = row(resultRow, 9.6);
        items->addWidget(resultLine(*m_document.releaseResult, LifecycleStyle::mutedForeground, resultRow), 0,
                         Qt::AlignBaseline);
        if (m_document.releaseRunning)
            items->addWidget(cancelControl(GateKind::epic, m_document.epicID), 0, Qt::AlignBaseline);
        items->addStretch(1);
        parts->addWidget(resultRow);
    }
    return block;
}

QWidget *ProposalView::questions()
{
    auto *box = new QWidget;
    QVBoxLayout *entries = column(box, 9.6);
    int number = 0;
    for (const ProposalDocument::Question &question : m_document.questions) {
        auto *entry = new QWidget(box);
        entry->setObjectName(QStringLiteral("question"));
        QHBoxLayout *items = row(entry, 9.6);
        items->addWidget(text(QString::number(++number) + QStringLiteral("."), 15.6, QFont::Normal,
                              LifecycleStyle::mutedForeground, entry),
                         0, Qt::AlignTop);
        auto *words = new QWidget(entry);
        QVBoxLayout *wordLines = column(words, 1);
        QLabel *asked = text(question.text, 15.6, QFont::Normal, LifecycleStyle::foreground, words);
        asked->setWordWrap(true);
        wordLines->addWidget(asked);
        if (question.stance && !question.stance->empty()) {
            QLabel *stance = text(*question.stance, 14.4, QFont::Normal, LifecycleStyle::mutedForeground, words);
            stance->setWordWrap(true);
            wordLines->addWidget(stance);
        }
        items->addWidget(words, 1);
        entries->addWidget(entry);
    }
    return box;
}

QWidget *ProposalView::replans()
{
    auto *box = new QWidget;
    QVBoxLayout *entries = column(box, 14.4);
    for (const ProposalDocument::RePlan &replan : m_document.replans) {
        auto *entry = new QWidget(box);
        entry->setObjectName(QStringLiteral("replan"));
        QVBoxLayout *parts = column(entry, 7.2);
        auto *headRow = new QWidget(entry);
        QHBoxLayout *items = row(headRow, 9.6);
        items->addWidget(text(WorkFormat::date(replan.at), 15.6, QFont::Normal, LifecycleStyle::mutedForeground,
                              headRow),
                         0, Qt::AlignVCenter);
        QLabel *summary = text(replan.summary, 15.6, QFont::Normal, LifecycleStyle::foreground, headRow);
        summary->setWordWrap(true);
        items->addWidget(summary, 1, Qt::AlignVCenter);
        parts->addWidget(headRow);
        const std::vector<ProposalDocument::DiffLine> folded = LineDiff::folded(replan.diff, 1);
        if (folded.empty()) {
            QLabel *none = text(replan.diff.empty() ? QStringLiteral("The plan's text before this re-plan was not kept.")
                                                    : QStringLiteral("No line changed."),
                                14.4, QFont::Normal, LifecycleStyle::mutedForeground, entry);
            none->setObjectName(QStringLiteral("noDiff"));
            parts->addWidget(none);
            entries->addWidget(entry);
            continue;
        }
        auto *diff = new Card(10, entry);
        diff->setObjectName(QStringLiteral("diff"));
        QVBoxLayout *diffLines = column(diff, 0);
        diffLines->setContentsMargins(0, 7, 0, 7);
        for (const ProposalDocument::DiffLine &line : folded) {
            auto *diffRow = new DiffRow(line.kind, diff);
            diffRow->setObjectName(QStringLiteral("diffLine"));
            QHBoxLayout *cells = row(diffRow, 9.6);
            cells->setContentsMargins(12, 1, 12, 1);
            const ThemeColour tone = line.kind == DiffKind::added     ? proposalGoodText
                                     : line.kind == DiffKind::removed ? LifecycleStyle::destructive
                                                                      : LifecycleStyle::mutedForeground;
            const QString marker = line.kind == DiffKind::added     ? QStringLiteral("+")
                                   : line.kind == DiffKind::removed ? QStringLiteral("\u2212")
                                                                    : QStringLiteral(" ");
            QLabel *mark = text(marker, 13.2, QFont::Normal, tone, diffRow);
            mark->setFont(QuorlTheme::font(13.2, QFont::Normal, true));
            mark->setFixedWidth(14);
            mark->setAlignment(Qt::AlignRight | Qt::AlignTop);
            cells->addWidget(mark, 0, Qt::AlignTop);
            QLabel *words = text(line.text.empty() ? std::string(" ") : line.text, 13.2, QFont::Normal, tone, diffRow);
            words->setFont(QuorlTheme::font(13.2, QFont::Normal, true));
            words->setWordWrap(true);
            cells->addWidget(words, 1, Qt::AlignTop);
            diffLines->addWidget(diffRow);
        }
        parts->addWidget(diff);
        entries->addWidget(entry);
    }
    return box;
}

} // namespace quorl
