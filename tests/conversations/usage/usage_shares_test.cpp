#include "conversations/usage/codex_usage.h"
#include "conversations/usage/context_snapshot.h"
#include "conversations/usage/token_usage.h"
#include "conversations/usage/usage_shares.h"
#include "core/conversations/provider.h"

namespace quorl {
namespace {

ContextSnapshot snapshot(std::int64_t total, std::int64_t capacity)
{
    ContextSnapshot value;
    value.total = total;
    value.capacity = capacity;
    return value;
}

// Totals with the two counts the cache share reads.
CodexUsage::Counts totals(std::int64_t input, std::optional<std::int64_t> cacheRead = std::nullopt)
{
    CodexUsage::Counts counts;
    counts.input = input;
    counts.total = input;
    counts.cacheRead = cacheRead;
    return counts;
}

CodexUsage codexUsage(CodexUsage::Counts total, std::int64_t lastTotal, std::optional<std::int64_t> capacity)
{
    CodexUsage usage;
    usage.total = total;
    usage.last.total = lastTotal;
    usage.capacity = capacity;
    return usage;
}

TEST(UsageShares, ContextFractionComesFromTheProvidersOwnSource)
{
    const CodexUsage codex = codexUsage(totals(900'000), 50'000, 200'000);
    struct Case {
        const char *name;
        Provider provider;
        std::optional<ContextSnapshot> snapshot;
        std::optional<CodexUsage> usage;
        std::optional<double> expected;
    };
    const std::vector<Case> cases{
        {"empty Claude window", Provider::claude, snapshot(0, 200'000), codex, 0.0},
        {"Claude window past full", Provider::claude, snapshot(250'000, 200'000), std::nullopt, 1.0},
        {"Claude quarter", Provider::claude, snapshot(50'000, 200'000), std::nullopt, 0.25},
        {"Claude without a snapshot ignores Codex usage", Provider::claude, std::nullopt, codex, std::nullopt},
        {"saved snapshot with no window", Provider::claude, snapshot(0, 0), std::nullopt, 0.0},
        {"Codex measures by the last call", Provider::codex, snapshot(0, 1), codex, 0.25},
        {"Codex past full", Provider::codex, std::nullopt, codexUsage(totals(1), 300'000, 200'000), 1.0},
        {"Codex without a window", Provider::codex, snapshot(1, 2), codexUsage(totals(1), 10, std::nullopt),
         std::nullopt},
        {"Codex without usage ignores the snapshot", Provider::codex, snapshot(1, 2), std::nullopt, std::nullopt},
        {"saved Codex usage with an empty window", Provider::codex, std::nullopt, codexUsage(totals(1), 0, 0), 0.0},
        {"saved Codex usage with a window of none", Provider::codex, std::nullopt, codexUsage(totals(1), 7, 0), 1.0},
        {"saved Codex usage below nothing", Provider::codex, std::nullopt, codexUsage(totals(1), -5, 200'000), 0.0},
        {"saved Codex usage with a window below nothing", Provider::codex, std::nullopt,
         codexUsage(totals(1), 5, -200'000), 0.0},
    };
    for (const Case &test : cases)
        EXPECT_EQ(contextFraction(test.provider, test.snapshot, test.usage), test.expected) << test.name;
}

TEST(UsageShares, CacheHitRateNeedsEveryCountItDividesBy)
{
    const CodexUsage goodCodex = codexUsage(totals(1000, 250), 0, std::nullopt);
    struct Case {
        const char *name;
        Provider provider;
        std::optional<TokenUsage> totals;
        std::optional<CodexUsage> usage;
        std::optional<double> expected;
    };
    const std::vector<Case> cases{
        {"Claude reads over all prompt tokens", Provider::claude, TokenUsage{100, 5, 300, 100}, goodCodex, 0.6},
        {"Claude without cache creation", Provider::claude, TokenUsage{100, 5, 300, std::nullopt}, goodCodex,
         std::nullopt},
        {"Claude without input", Provider::claude, TokenUsage{std::nullopt, 5, 300, 100}, std::nullopt, std::nullopt},
        {"Claude with nothing read or written", Provider::claude, TokenUsage{0, 5, 0, 0}, std::nullopt, std::nullopt},
        {"Claude without totals", Provider::claude, std::nullopt, goodCodex, std::nullopt},
        {"Codex cached over input", Provider::codex, TokenUsage{100, 5, 300, 100}, goodCodex, 0.25},
        {"Codex cached beyond input", Provider::codex, std::nullopt, codexUsage(totals(100, 101), 0, std::nullopt),
         std::nullopt},
        {"Codex without input", Provider::codex, std::nullopt, codexUsage(totals(0, 0), 0, std::nullopt), std::nullopt},
        {"Codex without a cached count", Provider::codex, std::nullopt, codexUsage(totals(10), 0, std::nullopt),
         std::nullopt},
        {"Codex without usage", Provider::codex, TokenUsage{100, 5, 300, 100}, std::nullopt, std::nullopt},
    };
    for (const Case &test : cases)
        EXPECT_EQ(cacheHitRate(test.provider, test.totals, test.usage), test.expected) << test.name;
}

} // namespace
} // namespace quorl
