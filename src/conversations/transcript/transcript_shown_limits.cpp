#include "conversations/transcript/transcript_shown_limits.h"

#include "conversations/transcript/transcript_text_writer.h"

#include <QLocale>

namespace quorl {

TranscriptShownLimits TranscriptShownLimits::shown()
{
    TranscriptShownLimits limits;
    limits.paragraph = TranscriptTextWriter::longestShownParagraph;
    // Measured in an optimised build, a cell costs the view about 0.17 ms,
    // a line of code or a block about 0.02: each, at its limit, lays out in
    // a quarter of a second at most, once, while an agent's table of a
    // hundred rows of ten columns or a whole file of code is shown whole.
    limits.blocks = 5'000;
    limits.tableColumns = 30;
    limits.tableCells = 1'500;
    limits.codeLines = 10'000;
    return limits;
}

QString transcriptCutSentence(int shown, QStringView parts, QStringView whole)
{
    // Grouped as the paragraph cut's own sentence writes its count.
    const QString count = QLocale(QLocale::English, QLocale::UnitedStates).toString(shown);
    return QStringLiteral("Only the first %1 %2 of this %3 are shown.").arg(count, parts, whole);
}

} // namespace quorl
