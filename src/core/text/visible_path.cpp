#include "core/text/visible_path.h"

namespace quorl {

QString visiblePath(const QString &path)
{
    QString visible = path;
    for (QChar &character : visible) {
        const char16_t code = character.unicode();
        if (code < 0x20)
            character = QChar(char16_t(0x2400 + code));
        else if (code == 0x7f)
            character = QChar(char16_t(0x2421));
    }
    return visible;
}

} // namespace quorl
