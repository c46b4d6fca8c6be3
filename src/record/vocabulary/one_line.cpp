#include "record/vocabulary/one_line.h"

namespace quorl {

bool isLineSpace(char32_t character)
{
    return character == 0x09 || QChar::category(character) == QChar::Separator_Space;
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
