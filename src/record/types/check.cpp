#include "record/types/check.h"

#include "core/quorl_error.h"
#include "core/text/text_lines.h"
#include "record/vocabulary/text_trimming.h"

#include <QList>
#include <QString>

namespace quorl {
namespace {

// Every one of these is a grapheme-cluster boundary, so a cluster starts
// with it wherever it stands (a CR LF pair starts with its CR).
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
