#include "conversations/transcript/transcript_notices.h"

#include "conversations/lifecycle/question_prompt_model.h"
#include "conversations/transcript/transcript_entry.h"
#include "conversations/transcript/transcript_marks.h"
#include "conversations/transcript/transcript_renderer.h"
#include "conversations/transcript/transcript_render_context.h"
#include "conversations/transcript/transcript_text_blocks.h"

#include <QFontMetricsF>

namespace quorl {
namespace {

enum class QuestionState { waiting, declined, answered };

QString removingRecommended(QString label)
{
    return label.remove(QStringLiteral(" (Recommended)"), Qt::CaseInsensitive);
}

void appendOption(TranscriptRenderContext &context, const QuestionPromptModel::Option &option, bool chosen, bool multi,
                  const std::optional<QString> &typed)
{
    const QColor line = context.colour(QuorlTheme::questionLine);
    const QColor ink = context.colour(QuorlTheme::ink);
    const QColor muted = context.colour(QuorlTheme::muted);
    RoundedTextBlock frame;
    frame.radius = 7;
    frame.background = chosen ? TranscriptRenderContext::withAlpha(line, 0.1) : QColor(Qt::transparent);
    frame.border = chosen ? TranscriptRenderContext::withAlpha(line, 0.55) : context.colour(QuorlTheme::border);
    frame.borderWidth = 0.75;
    frame.padding = QMarginsF(10, 7, 10, 7);
    frame.margins = QMarginsF(0, 2, 0, 2);

    QTextBlockFormat style = TranscriptRenderContext::baseStyle(24);
    style.setBottomMargin(0);
    style.setLineHeight(2, QTextBlockFormat::LineDistanceHeight);
    style.setTextIndent(-24);
    style.setTabPositions({QTextOption::Tab(24, QTextOption::LeftTab)});

    TranscriptTextWriter &writer = context.writer;
    writer.enterBox(frame);
    const QString marker = multi ? (chosen ? QStringLiteral("☑") : QStringLiteral("☐"))
                                 : (chosen ? QStringLiteral("◉") : QStringLiteral("○"));
    context.append(marker + QLatin1Char('\t'), context.font(14),
                   chosen ? line : TranscriptRenderContext::withAlpha(muted, 0.6), style);
    context.append(removingRecommended(QString::fromStdString(option.label)), context.font(14, QFont::DemiBold),
                   chosen ? ink : TranscriptRenderContext::withAlpha(ink, 0.5), style);
    if (option.recommended) {
        context.append(QStringLiteral("  "), context.font(14), ink, style);
        QTextCharFormat badge = TranscriptRenderContext::chars(
            context.font(10, QFont::DemiBold),
            TranscriptRenderContext::withAlpha(context.colour(QuorlTheme::questionText), chosen ? 1 : 0.6));
        badge.setBackground(TranscriptRenderContext::withAlpha(line, 0.14));
        badge.setBaselineOffset(15);
        writer.append(QStringLiteral("\u2009Recommended\u2009"), badge, style);
    }
    if (chosen && typed && !typed->isEmpty())
        context.append(QString(QChar::LineSeparator) + *typed, context.font(13), ink, style);
    else if (option.detail && !option.detail->empty())
        context.append(QString(QChar::LineSeparator) + QString::fromStdString(*option.detail), context.font(12),
                       TranscriptRenderContext::withAlpha(muted, chosen ? 1 : 0.7), style);
    context.append(QStringLiteral("\n"), context.font(14), ink, style);
    writer.exitBox();
}

} // namespace

void renderQuestions(TranscriptRenderContext &context, const TranscriptEntry &entry)
{
    const std::vector<JSONValue> raw = entry.tool ? entry.tool->input["questions"].array() : std::vector<JSONValue>{};
    const QuestionState state = !entry.result          ? QuestionState::waiting
                                : entry.result->isError ? QuestionState::declined
                                                        : QuestionState::answered;
    const QuestionAnswers choices = state == QuestionState::answered
                                        ? QuestionAnswers::fromReply(raw, entry.result->text)
                                        : QuestionAnswers{};
    const QuestionPromptModel model(raw, choices, false, 0);
    const QColor muted = context.colour(QuorlTheme::muted);
    const QColor ink = context.colour(QuorlTheme::ink);

    RoundedTextBlock card;
    card.background = context.colour(QuorlTheme::card);
    card.border = context.colour(QuorlTheme::border);
    card.borderWidth = 1;
    card.padding = QMarginsF(14, 14, 14, 14);
    card.margins = QMarginsF(0, 0, 48, 0);
    TranscriptTextWriter &writer = context.writer;
    writer.enterBox(card);

    QString title = raw.size() == 1 ? QStringLiteral("Question") : QString::number(raw.size()) + QStringLiteral(" questions");
    if (state == QuestionState::waiting)
        title += QStringLiteral(" · Waiting for your answer");
    else if (state == QuestionState::declined)
        title += QStringLiteral(" · Declined");
    QTextBlockFormat titleStyle = TranscriptRenderContext::baseStyle(0);
    titleStyle.setBottomMargin(7);
    context.append(title + QLatin1Char('\n'), context.font(13, QFont::DemiBold), muted, titleStyle);

    writer.pushMark(property(TranscriptMark::body), true);
    for (std::size_t index = 0; index < model.questions.size(); ++index) {
        const QuestionPromptModel::Question &question = model.questions[index];
        const bool first = index == 0;
        if (question.header) {
            QTextBlockFormat style = TranscriptRenderContext::baseStyle(0);
            style.setTopMargin(first ? 0 : 12);
            style.setBottomMargin(2);
            QTextCharFormat header = TranscriptRenderContext::chars(context.font(11, QFont::DemiBold), muted);
            header.setFontLetterSpacingType(QFont::AbsoluteSpacing);
            header.setFontLetterSpacing(0.4);
            writer.append(QString::fromStdString(*question.header).toUpper() + QLatin1Char('\n'), header, style);
        }
        QTextBlockFormat style = TranscriptRenderContext::baseStyle(0);
        style.setBottomMargin(6);
        if (!question.header && !first)
            style.setTopMargin(12);
        context.append(QString::fromStdString(question.text) + QLatin1Char('\n'), context.font(15, QFont::DemiBold), ink,
                       style);
        if (state != QuestionState::answered)
            continue;
        const int at = int(index);
        const auto selected = choices.selections.find(at);
        const auto typed = choices.other.find(at);
        // A private answer is drawn masked, whatever was typed.
        const bool secret = QuestionAnswers::isPrivate(raw[index]);
        for (const QuestionPromptModel::Option &option : question.options) {
            const bool chosen = selected != choices.selections.end() && selected->second.contains(option.key);
            std::optional<QString> custom;
            if (option.key == customAnswerKey && typed != choices.other.end())
                custom = secret ? QString::fromUtf8(privateAnswerMask.data(), qsizetype(privateAnswerMask.size()))
                                : QString::fromStdString(typed->second);
            appendOption(context, option, chosen, question.multi, custom);
        }
    }
    if (state == QuestionState::answered && model.answered() == 0)
        context.append(QString::fromStdString(QuestionAnswers::maskingPrivate(raw, entry.result->text))
                           + QLatin1Char('\n'),
                       context.font(13), muted, TranscriptRenderContext::baseStyle(0));
    writer.popMark();
    writer.exitBox();
    context.spacer(18);
}

void renderInterruption(TranscriptRenderContext &context, const TranscriptEntry &entry)
{
    const QString label = QString::fromStdString(entry.role);
    const QFont &font = context.font(13);
    TranscriptDividerBlock divider;
    divider.labelWidth = QFontMetricsF(font).horizontalAdvance(label);
    divider.border = context.colour(QuorlTheme::border);
    divider.padding = QMarginsF(0, 5, 0, 5);
    QTextBlockFormat style = TranscriptRenderContext::baseStyle(0);
    style.setAlignment(Qt::AlignHCenter);
    style.setLineHeight(0, QTextBlockFormat::LineDistanceHeight);
    style.setBottomMargin(0);

    TranscriptTextWriter &writer = context.writer;
    writer.enterBox(divider);
    writer.pushMark(property(TranscriptMark::body), true);
    context.append(label + QLatin1Char('\n'), font, context.colour(QuorlTheme::muted), style);
    writer.popMark();
    writer.exitBox();
    context.spacer(12);
}

void renderHistoryNotice(TranscriptRenderContext &context, const TranscriptEntry &entry)
{
    QTextBlockFormat style = TranscriptRenderContext::baseStyle(12);
    style.setRightMargin(12);
    const QColor muted = context.colour(QuorlTheme::muted);
    const std::optional<TranscriptArchive> &archive = entry.archive;
    const QString title = archive ? QString::fromStdString(archive->summary()) : QString::fromStdString(entry.role);
    context.append(title + QLatin1Char('\n'), context.font(13, QFont::DemiBold),
                   archive ? context.systemColour(CodeColour::orange) : muted, style);

    TranscriptTextWriter &writer = context.writer;
    writer.pushMark(property(TranscriptMark::body), true);
    if (archive) {
        const QString path = QString::fromStdString(archive->path);
        QTextCharFormat line = TranscriptRenderContext::chars(context.font(12), muted);
        QTextCharFormat end = line;
        const auto &roots = context.renderer.archiveRoots();
        if (!path.isEmpty() && (!roots || archive->revealURL(*roots))) {
            line.setAnchor(true);
            line.setAnchorHref(QString::fromLatin1(TranscriptAction::archive));
            line.setProperty(property(TranscriptMark::archive), path);
        }
        writer.append(QStringLiteral("Reveal archive: ") + (path.isEmpty() ? QStringLiteral("Path unavailable") : path),
                      line, style);
        writer.append(QStringLiteral("\n"), end, style);
    } else {
        context.append(QString::fromStdString(entry.text) + QLatin1Char('\n'), context.font(13), muted, style);
    }
    writer.popMark();
    context.spacer(18);
}

} // namespace quorl
