#include "record/vocabulary/one_line.h"

namespace quorl {

bool isLineBreak(char32_t character)
{
    return (character >= 0x0A && character <= 0x0D) || character == 0x85 || character == 0x2028
           || character == 0x2029;
}

bool isLineSpace(char32_t character)
{
    return character == 0x09 || QChar::category(character) == QChar::Separator_Space;
}

QStringList splitAtLineBreaks(const QString &text)
{
    QStringList pieces;
    qsizetype start = 0;
    for (qsizetype at = 0; at <= text.size(); ++at) {
        // Every break lies in the basic plane, so no surrogate is one.
        if (at < text.size() && !isLineBreak(text[at].unicode()))
            continue;
        pieces.append(text.sliced(start, at - start));
        start = at + 1;
    }
    return pieces;
}

QString trimmedOfLineSpace(const QString &piece)
{
    qsizetype start = 0;
    qsizetype end = piece.size();
    while (start < end && isLineSpace(piece[start].unicode()))
        ++start;
    while (end > start && isLineSpace(piece[end - 1].unicode()))
        --end;
    return piece.sliced(start, end - start);
}

std::string joinedLines(std::string_view text, std::string_view joiner)
{
    QStringList lines;
    for (const QString &piece : splitAtLineBreaks(QString::fromUtf8(text.data(), qsizetype(text.size())))) {
        QString line = trimmedOfLineSpace(piece);
        if (!line.isEmpty())
            lines.append(std::move(line));
    }
    return lines.join(QString::fromUtf8(joiner.data(), qsizetype(joiner.size()))).toStdString();
}

std::string oneLine(std::string_view text)
{
    return joinedLines(text, " \u00B7 ");
}

} // namespace quorl
