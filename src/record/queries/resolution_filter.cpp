#include "record/queries/resolution_filter.h"

#include <string_view>

std::size_t std::hash<quorl::ResolutionFilter>::operator()(const quorl::ResolutionFilter &filter) const noexcept
{
    std::size_t seed = std::hash<int>()(static_cast<int>(filter.filterCase()));
    if (const auto resolution = filter.resolution())
        seed ^= std::hash<std::string_view>()(quorl::rawValue(*resolution)) + 0x9e3779b9 + (seed << 6) + (seed >> 2);
    return seed;
}
