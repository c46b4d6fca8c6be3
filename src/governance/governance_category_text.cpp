#include "governance/governance_category_text.h"

#include <algorithm>

namespace quorl {

std::vector<std::string> governanceCategoryValues(const std::string &text)
{
    std::vector<std::string> values;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = std::min(text.find(',', start), text.size());
        std::string piece = text.substr(start, comma - start);
        const std::size_t first = piece.find_first_not_of(" \t");
        const std::size_t last = piece.find_last_not_of(" \t");
        if (first != std::string::npos)
            values.push_back(piece.substr(first, last - first + 1));
        start = comma + 1;
    }
    return values;
}

std::string governanceCategoryToggled(const std::string &text, const std::string &id, bool ticked)
{
    std::vector<std::string> values = governanceCategoryValues(text);
    values.erase(std::remove(values.begin(), values.end(), id), values.end());
    if (ticked)
        values.push_back(id);
    std::string joined;
    for (const std::string &value : values) {
        if (!joined.empty())
            joined += ", ";
        joined += value;
    }
    return joined;
}

} // namespace quorl
