#include "record/vocabulary/text_trimming.h"

#include <QList>
#include <QString>

namespace quorl {

bool isWhitespaceOrNewline(char32_t codePoint)
{
    if (codePoint == 0x09 || (codePoint >= 0x0A && codePoint <= 0x0D) || codePoint == 0x85)
        return true;
    const QChar::Category category = QChar::category(codePoint);
    return category == QChar::Separator_Space || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

std::string trimmedOfWhitespaceAndLineBreaks(std::string_view text)
{
    const QList<uint> codePoints = QString::fromUtf8(text.data(), qsizetype(text.size())).toUcs4();
    qsizetype first = 0;
    qsizetype last = codePoints.size();
    while (first < last && isWhitespaceOrNewline(codePoints[first]))
        ++first;
    while (last > first && isWhitespaceOrNewline(codePoints[last - 1]))
        --last;
    const QList<uint> kept = codePoints.mid(first, last - first);
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(kept.constData()), kept.size()).toStdString();
}

} // namespace quorl
