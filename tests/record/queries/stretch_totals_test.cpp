#include "record/queries/stretch_totals.h"

#include "record_testing.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorl {
namespace {

using namespace quorl::testing;

Stretch spanning(StretchKind kind, std::string_view start, std::optional<std::string_view> end,
                 TokenCount tokens = {1, 2, 3, 4})
{
    return Stretch(StretchSubjectKind::story, QUuid::createUuid(), kind, at(start),
                   end ? std::optional(at(*end)) : std::nullopt, tokens);
}

TEST(StretchTotals, AnEmptyListSumsToNothing)
{
    const StretchTotals totals({}, std::nullopt, at("2026-03-04T10:00:00.000Z"));
    EXPECT_TRUE(totals.seconds.empty());
    EXPECT_EQ(totals.total(), 0);
    EXPECT_TRUE(totals.tokens.isZero());
    for (const StretchKind kind : allCases<StretchKind>())
        EXPECT_EQ(totals[kind], 0);
}

TEST(StretchTotals, ClipsTimeToTheWindowAndSumsEveryLiveStretchsTokens)
{
    const std::string_view ten = "2026-03-04T10:00:00.000Z";
    struct Case {
        const char *name;
        Stretch stretch;
        std::optional<std::string_view> from;
        std::string_view to;
        double seconds;
    };
    const Case cases[] = {
        {"inside the window", spanning(StretchKind::working, ten, "2026-03-04T10:30:00.000Z"),
         "2026-03-04T10:10:00.000Z", "2026-03-04T10:20:00.000Z", 600},
        {"open up to the end", spanning(StretchKind::working, ten, std::nullopt), std::nullopt,
         "2026-03-04T11:00:00.000Z", 3600},
        {"ended before the window", spanning(StretchKind::working, ten, "2026-03-04T10:30:00.000Z"),
         "2026-03-04T11:00:00.000Z", "2026-03-04T12:00:00.000Z", 0},
        {"starts after the window", spanning(StretchKind::working, ten, std::nullopt), std::nullopt,
         "2026-03-04T09:00:00.000Z", 0},
        {"ends before it starts", spanning(StretchKind::working, ten, "2026-03-04T09:00:00.000Z"), std::nullopt,
         "2026-03-04T12:00:00.000Z", 0},
        {"a window that ends before it starts", spanning(StretchKind::working, ten, "2026-03-04T11:00:00.000Z"),
         "2026-03-04T10:40:00.000Z", "2026-03-04T10:20:00.000Z", 0},
    };
    for (const Case &c : cases) {
        const StretchTotals totals({c.stretch}, c.from ? std::optional(at(*c.from)) : std::nullopt, at(c.to));
        EXPECT_DOUBLE_EQ(totals[StretchKind::working], c.seconds) << c.name;
        EXPECT_EQ(totals.seconds.count(StretchKind::working), c.seconds > 0 ? 1u : 0u) << c.name;
        EXPECT_EQ(totals.tokens, (TokenCount{1, 2, 3, 4})) << c.name;
    }
}

TEST(StretchTotals, SkipsDeletedStretchesAndSumsByKind)
{
    Stretch deleted = spanning(StretchKind::idle, "2026-03-04T10:00:00.000Z", "2026-03-04T11:00:00.000Z");
    deleted.deletedAt = at("2026-03-04T12:00:00.000Z");
    const StretchTotals totals(
        {
            spanning(StretchKind::working, "2026-03-04T10:00:00.000Z", "2026-03-04T10:01:00.000Z"),
            deleted,
            spanning(StretchKind::working, "2026-03-04T10:05:00.000Z", "2026-03-04T10:05:30.500Z"),
            spanning(StretchKind::heldByLimit, "2026-03-04T10:00:00.000Z", "2026-03-04T10:10:00.000Z"),
        },
        std::nullopt, at("2026-03-04T12:00:00.000Z"));
    EXPECT_EQ(totals.seconds.size(), 2u);
    EXPECT_DOUBLE_EQ(totals[StretchKind::working], 90.5);
    EXPECT_DOUBLE_EQ(totals[StretchKind::heldByLimit], 600);
    EXPECT_EQ(totals[StretchKind::idle], 0);
    EXPECT_DOUBLE_EQ(totals.total(), 690.5);
    EXPECT_EQ(totals.tokens, (TokenCount{3, 6, 9, 12}));
}

TEST(StretchTotals, AddsKindByKindAndTokenSumsSaturate)
{
    const StretchTotals first({{StretchKind::working, 10}, {StretchKind::idle, 5}}, {1, 2, 3, 4});
    const StretchTotals second({{StretchKind::working, 2.5}, {StretchKind::stopped, 1}}, {10, 20, 30, 40});
    EXPECT_EQ(first + second,
              StretchTotals({{StretchKind::working, 12.5}, {StretchKind::idle, 5}, {StretchKind::stopped, 1}},
                            {11, 22, 33, 44}));
    EXPECT_EQ(first + StretchTotals({}, {}), first);
    EXPECT_NE(first, second);
    constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
    const StretchTotals huge({}, {largest, 0, 0, 0});
    EXPECT_EQ((huge + huge).tokens.input, largest);
    const StretchTotals summed({spanning(StretchKind::working, "2026-03-04T10:00:00.000Z", std::nullopt,
                                         {largest, 0, 0, 0}),
                                spanning(StretchKind::working, "2026-03-04T10:00:00.000Z", std::nullopt,
                                         {largest, 0, 0, 0})},
                               std::nullopt, at("2026-03-04T10:00:00.000Z"));
    EXPECT_EQ(summed.tokens.input, largest);
}

} // namespace
} // namespace quorl
