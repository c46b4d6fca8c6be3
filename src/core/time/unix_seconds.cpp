#include "core/time/unix_seconds.h"

#include <cmath>
#include <cstdint>

namespace quorl {

std::optional<Date> dateFromUnixSeconds(double seconds)
{
    // Whole seconds strictly inside this bound leave room for the fraction.
    constexpr std::int64_t reach = std::chrono::duration_cast<std::chrono::seconds>(Date::duration::max()).count();
    if (!std::isfinite(seconds))
        return std::nullopt;
    const double whole = std::floor(seconds);
    if (whole <= static_cast<double>(-reach) || whole >= static_cast<double>(reach))
        return std::nullopt;
    const std::chrono::seconds wholeSeconds(static_cast<std::int64_t>(whole));
    return Date(wholeSeconds)
        + std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(seconds - whole));
}

} // namespace quorl
