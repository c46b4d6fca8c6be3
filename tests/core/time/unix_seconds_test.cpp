#include "core/time/unix_seconds.h"

#include <cmath>
#include <limits>
#include <optional>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace std::chrono_literals;

struct SecondsCase {
    const char *name;
    double seconds;
    std::optional<Date> date;
};

TEST(UnixSeconds, GivesTheDateOnlyForNumbersADateHolds)
{
    const std::vector<SecondsCase> cases{
        {"the epoch", 0, Date(0s)},
        {"negative zero", -0.0, Date(0s)},
        {"a time of reset", 1800000000, Date(1800000000s)},
        {"a fraction", 1.5, Date(1500ms)},
        {"before 1970", -1.25, Date(-1250ms)},
        {"the last whole second a Date holds", 9223372035, Date(9223372035s)},
        {"the first whole second past it", 9223372036, std::nullopt},
        {"the earliest whole second a Date holds", -9223372035, Date(-9223372035s)},
        {"milliseconds taken for seconds", 1.8e12, std::nullopt},
        {"a huge number", 1e300, std::nullopt},
        {"a huge negative number", -1e300, std::nullopt},
        {"infinity", std::numeric_limits<double>::infinity(), std::nullopt},
        {"not a number", std::nan(""), std::nullopt},
    };
    for (const SecondsCase &item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(dateFromUnixSeconds(item.seconds), item.date);
    }
}

} // namespace
} // namespace quorl
