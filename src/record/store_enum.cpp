#include "record/store_enum.h"

namespace quorl {

std::optional<std::size_t> rawValueIndex(const std::vector<std::string_view> &rawValues, std::string_view text)
{
    for (std::size_t index = 0; index < rawValues.size(); ++index)
        if (rawValues[index] == text)
            return index;
    return std::nullopt;
}

} // namespace quorl
