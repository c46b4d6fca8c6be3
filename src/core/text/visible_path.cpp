#include "core/text/visible_path.h"

namespace quorl {
namespace {

// The characters that turn the text around them or are drawn as nothing
// between two others: the direction marks, embeddings, overrides and
// isolates, the zero-width space, the word joiner and the byte order mark.
// The joiners are not among them, as emoji and scripts draw them.
bool reordersOrHides(char16_t code)
{
    return code == 0x061c || code == 0x200b || code == 0x200e || code == 0x200f || (code >= 0x202a && code <= 0x202e)
           || code == 0x2060 || (code >= 0x2066 && code <= 0x2069) || code == 0xfeff;
}

} // namespace

QString visiblePath(const QString &path)
{
    QString visible;
    visible.reserve(path.size());
    for (const QChar character : path) {
        const char16_t code = character.unicode();
        if (code < 0x20)
            visible += QChar(char16_t(0x2400 + code));
        else if (code == 0x7f)
            visible += QChar(char16_t(0x2421));
        else if (reordersOrHides(code))
            visible += QStringLiteral("⟨U+") + QString::number(code, 16).toUpper().rightJustified(4, u'0')
                       + QStringLiteral("⟩");
        else
            visible += character;
    }
    return visible;
}

} // namespace quorl
