#include "conversations/transcript/transcript_shown_limits.h"

#include "conversations/transcript/transcript_text_writer.h"

#include <QLocale>

namespace quorl {

TranscriptShownLimits TranscriptShownLimits::shown()
{
    TranscriptShownLimits limits;
    limits.paragraph = TranscriptTextWriter::longestShownParagraph;
    // Measured in an optimised build: each, at its limit, lays out in the
    // view in less than a tenth of a second.
    limits.blocks = 2'000;
    limits.tableColumns = 30;
    limits.tableCells = 300;
    limits.codeLines = 2'000;
    return limits;
}

QString transcriptCutSentence(int shown, QStringView parts, QStringView whole)
{
    // Grouped as the paragraph cut's own sentence writes its count.
    const QString count = QLocale(QLocale::English, QLocale::UnitedStates).toString(shown);
    return QStringLiteral("Only the first %1 %2 of this %3 are shown.").arg(count, parts, whole);
}

} // namespace quorl
