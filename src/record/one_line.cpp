#include "record/one_line.h"

#include <QString>
#include <QStringList>

namespace quorl {
namespace {

bool isLineBreak(QChar character)
{
    const char16_t unit = character.unicode();
    return (unit >= 0x0A && unit <= 0x0D) || unit == 0x85 || unit == 0x2028 || unit == 0x2029;
}

bool isTrimmed(QChar character)
{
    return character.unicode() == 0x09 || character.category() == QChar::Separator_Space;
}

QString trimmed(const QString &piece)
{
    qsizetype start = 0;
    qsizetype end = piece.size();
    while (start < end && isTrimmed(piece[start]))
        ++start;
    while (end > start && isTrimmed(piece[end - 1]))
        --end;
    return piece.sliced(start, end - start);
}

} // namespace

std::string oneLine(std::string_view text)
{
    const QString whole = QString::fromUtf8(text.data(), qsizetype(text.size()));
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype at = 0; at <= whole.size(); ++at) {
        if (at < whole.size() && !isLineBreak(whole[at]))
            continue;
        const QString line = trimmed(whole.sliced(start, at - start));
        if (!line.isEmpty())
            lines.append(line);
        start = at + 1;
    }
    return lines.join(QStringLiteral(" \u00B7 ")).toStdString();
}

} // namespace quorl
