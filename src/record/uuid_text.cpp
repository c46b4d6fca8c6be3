#include "record/uuid_text.h"

#include <QString>

namespace quorl {
namespace {

bool isHyphenatedUUID(std::string_view text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t index = 0; index < text.size(); ++index) {
        const char c = text[index];
        const bool hyphenPlace = index == 8 || index == 13 || index == 18 || index == 23;
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (hyphenPlace ? c != '-' : !hex)
            return false;
    }
    return true;
}

} // namespace

std::optional<QUuid> uuidFromText(std::string_view text)
{
    if (!isHyphenatedUUID(text))
        return std::nullopt;
    return QUuid::fromString(QString::fromLatin1(text.data(), qsizetype(text.size())));
}

} // namespace quorl
