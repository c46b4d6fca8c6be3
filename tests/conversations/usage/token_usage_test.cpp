#include "conversations/usage/token_usage.h"
#include "core/json/json_value.h"
#include "record/types/token_count.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(TokenUsage, TotalKeepsAFieldOnlyWhenEveryUsageHasIt)
{
    EXPECT_EQ(TokenUsage::total({}), std::nullopt);
    const TokenUsage first{1, std::nullopt, 10, 0};
    const TokenUsage second{2, 3, 20, 5};
    EXPECT_EQ(TokenUsage::total({first, second}), (TokenUsage{3, std::nullopt, 30, 5}));
    EXPECT_EQ(TokenUsage::total({second}), second);
    const TokenUsage huge{INT64_MAX, 1, 1, 1};
    EXPECT_EQ(TokenUsage::total({huge, huge})->input, INT64_MAX);
}

TEST(TokenUsage, NoticeCountNeedsOneWholeMemberAndRaisesNegativesToZero)
{
    struct Case {
        const char *params;
        std::optional<TokenCount> expected;
    };
    const Case cases[] = {
        {R"({"input": -5})", TokenCount{0, 0, 0, 0}},
        {R"({"input": 1.5})", std::nullopt},
        {R"({})", std::nullopt},
        {R"({"input": "12"})", std::nullopt},
        {R"({"input": 1.5, "output": 2})", TokenCount{0, 2, 0, 0}},
        {R"({"input": 10, "output": 2, "cacheRead": 300, "cacheWrite": 4, "other": 9})", TokenCount{10, 2, 300, 4}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tokenCountFromNotice(JSONValue::decode(c.params)), c.expected) << c.params;
}

TEST(TokenUsage, SummaryKeepsOneDecimalForThousandsAndMillions)
{
    struct Case {
        std::int64_t count;
        const char *text;
    };
    const Case cases[] = {
        {0, "0"},           {999, "999"},           {-5, "-5"},           {1000, "1.0k"},
        {12'345, "12.3k"},  {999'949, "999.9k"},    {999'950, "1000.0k"}, {999'999, "1000.0k"},
        {1'000'000, "1.0M"}, {1'500'000, "1.5M"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(tokenSummary(c.count), c.text) << c.count;
}

} // namespace
} // namespace quorl
