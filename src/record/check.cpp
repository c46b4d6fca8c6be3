#include "record/check.h"

#include "core/quorl_error.h"

#include <QList>
#include <QString>

namespace quorl {
namespace {

// The platform's whitespace-and-newline set: space separators, the line and
// paragraph separators, tab through carriage return, and next line.
bool isWhitespaceOrNewline(char32_t codePoint)
{
    if (codePoint == 0x09 || (codePoint >= 0x0A && codePoint <= 0x0D) || codePoint == 0x85)
        return true;
    const QChar::Category category = QChar::category(codePoint);
    return category == QChar::Separator_Space || category == QChar::Separator_Line
        || category == QChar::Separator_Paragraph;
}

// Every one of these is a grapheme-cluster boundary, so a cluster starts
// with it wherever it stands (a CR LF pair starts with its CR).
bool isLineBreak(char32_t codePoint)
{
    return (codePoint >= 0x0A && codePoint <= 0x0D) || codePoint == 0x85 || codePoint == 0x2028
        || codePoint == 0x2029;
}

QList<uint> codePoints(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size())).toUcs4();
}

} // namespace

void Check::notBlank(std::string_view text, std::string_view name)
{
    for (const uint codePoint : codePoints(text))
        if (!isWhitespaceOrNewline(codePoint))
            return;
    throw QuorlError(std::string(name) + " cannot be empty.");
}

void Check::oneLine(const std::optional<std::string> &text, std::string_view name)
{
    if (!text)
        return;
    for (const uint codePoint : codePoints(*text))
        if (isLineBreak(codePoint))
            throw QuorlError(std::string(name) + " must be one line.");
}

} // namespace quorl
