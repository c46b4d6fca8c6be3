#include "conversations/transcript_notices.h"

#include "conversations/transcript_entry.h"
#include "conversations/transcript_marks.h"
#include "conversations/transcript_render_context.h"
#include "conversations/transcript_text_blocks.h"

#include <QFontMetricsF>

namespace quorl {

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
    writer.enterFrame(frameFormat(divider), cellFormat(divider));
    writer.pushMark(property(TranscriptMark::body), true);
    context.append(label + QLatin1Char('\n'), font, context.colour(QuorlTheme::muted), style);
    writer.popMark();
    writer.exitFrame();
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
        if (!path.isEmpty()) {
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
    context.newline(style, muted);
}

} // namespace quorl
