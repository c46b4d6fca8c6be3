#include "workspace/workspace_git_reads.h"

#include <algorithm>
#include <charconv>

namespace quorl::git_reads {

std::string trimmedOfLineBreaks(std::string_view text)
{
    while (!text.empty() && (text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    return std::string(text);
}

std::vector<std::string_view> splitAtNul(std::string_view output)
{
    std::vector<std::string_view> parts;
    for (std::size_t start = 0; start <= output.size();) {
        const std::size_t end = std::min(output.find('\0', start), output.size());
        parts.push_back(output.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

std::optional<std::int64_t> decimalNumber(std::string_view text)
{
    if (text.starts_with('+'))
        text.remove_prefix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

} // namespace quorl::git_reads
