#include "core/json/decoding_error.h"
#include "record/types/token_count.h"

#include <limits>
#include <unordered_set>

#include <gtest/gtest.h>

namespace quorl {
namespace {

constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t smallest = std::numeric_limits<std::int64_t>::min();

TEST(TokenCount, AddsTotalsAndChecksFieldWise)
{
    const TokenCount count{1, 2, 3, 4};
    EXPECT_EQ(count.total(), 10);
    EXPECT_TRUE(count.isValid());
    EXPECT_FALSE(count.isZero());
    EXPECT_EQ(count + count, (TokenCount{2, 4, 6, 8}));
    EXPECT_TRUE(TokenCount{}.isZero());
    EXPECT_FALSE((TokenCount{0, 0, 0, -1}.isValid()));
    EXPECT_FALSE((TokenCount{-1, 5, 5, 5}.isValid()));
}

TEST(TokenCount, SumsSaturateInsteadOfOverflowing)
{
    const TokenCount huge{largest, largest - 1, 1, 0};
    EXPECT_EQ((huge + TokenCount{1, 5, 1, 1}), (TokenCount{largest, largest, 2, 1}));
    EXPECT_EQ(huge.total(), largest);
    EXPECT_EQ((TokenCount{smallest, 0, 0, 0} + TokenCount{-1, 0, 0, 0}).input, smallest);
    EXPECT_EQ(saturatingAdd(largest, -1), largest - 1);
}

TEST(TokenCount, JSONFormHasTheFourMembers)
{
    const TokenCount count{1, 2, 3, 4};
    EXPECT_EQ(count.encode(), JSONValue::decode(R"({"input":1,"output":2,"cacheRead":3,"cacheWrite":4})"));
    EXPECT_EQ(TokenCount::decode(JSONValue::decode(R"({"input":1,"output":2,"cacheRead":3,"cacheWrite":4,"x":9})")),
              count);
    for (const char *bad : {R"({"input":1,"output":2,"cacheRead":3})",
                            R"({"input":1,"output":2,"cacheRead":3,"cacheWrite":"4"})",
                            R"({"input":1.5,"output":2,"cacheRead":3,"cacheWrite":4})", "[1,2,3,4]"})
        EXPECT_THROW(TokenCount::decode(JSONValue::decode(bad)), DecodingError) << bad;
}

TEST(TokenCount, HashesItsFourFields)
{
    const std::unordered_set<TokenCount> counts{{1, 2, 3, 4}, {1, 2, 3, 4}, {4, 3, 2, 1}};
    EXPECT_EQ(counts.size(), 2u);
}

} // namespace
} // namespace quorl
