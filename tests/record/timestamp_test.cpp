#include "core/quorl_error.h"
#include "record/timestamp.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace std::chrono;

TEST(Timestamp, FormatsUTCWithMillisecondsAndCutsFinerParts)
{
    const Date date = Date(sys_days(year(2026) / December / 16) + hours(21) + minutes(5) + seconds(9)
                           + milliseconds(42) + microseconds(999));
    EXPECT_EQ(Timestamp::format(date), "2026-12-16T21:05:09.042Z");
    EXPECT_EQ(Timestamp::format(Date{}), "1970-01-01T00:00:00.000Z");
}

TEST(Timestamp, ParsedTextFormatsBackToItself)
{
    for (const char *text : {"2026-12-16T21:05:09.042Z", "2024-02-29T23:59:59.999Z", "1970-01-01T00:00:00.000Z",
                             "2262-04-11T23:47:16.854Z", "1677-09-21T00:12:43.146Z"})
        EXPECT_EQ(Timestamp::format(Timestamp::parse(text)), text);
}

TEST(Timestamp, RefusesEverythingElse)
{
    for (const char *text : {"2026-12-16T21:05:09.04Z", "2026-12-16T21:05:09.042+00:00", "2026-12-16T21:05:09.0420",
                             "2026-02-30T21:05:09.042Z", "2026-13-01T00:00:00.000Z", "2026-12-16T24:00:00.000Z",
                             "2026-12-16 21:05:09.042Z", "20x6-12-16T21:05:09.042Z", "",
                             // Beyond what a point in time holds here.
                             "2263-01-01T00:00:00.000Z", "9999-12-31T23:59:59.999Z", "1677-01-01T00:00:00.000Z",
                             "0000-01-01T00:00:00.000Z"}) {
        try {
            Timestamp::parse(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const QuorlError &error) {
            EXPECT_EQ(error.message(), "Malformed timestamp '" + std::string(text) + "' in the record.");
        }
    }
}

} // namespace
} // namespace quorl
