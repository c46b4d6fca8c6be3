#include "core/text/joined_text.h"

namespace quorl {

std::string joinedText(const std::vector<std::string> &pieces, std::string_view separator)
{
    std::size_t size = 0;
    for (const std::string &piece : pieces)
        size += piece.size() + separator.size();
    std::string text;
    text.reserve(size);
    for (std::size_t index = 0; index < pieces.size(); ++index) {
        if (index)
            text += separator;
        text += pieces[index];
    }
    return text;
}

} // namespace quorl
