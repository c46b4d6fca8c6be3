#include "core/text_lines.h"

namespace quorl {

std::vector<std::string_view> linesAtLineFeeds(std::string_view text)
{
    std::vector<std::string_view> result;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            result.push_back(text.substr(start));
            return result;
        }
        result.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

} // namespace quorl
