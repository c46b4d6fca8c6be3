#include "record/cell_reads.h"

namespace quorl {

std::string notOneOfDescription(const std::vector<std::string_view> &rawValues, std::string_view text)
{
    std::string list;
    for (const std::string_view raw : rawValues) {
        if (!list.empty())
            list += ", ";
        list += raw;
    }
    return "one of " + list + " but '" + std::string(text) + "'";
}

} // namespace quorl
