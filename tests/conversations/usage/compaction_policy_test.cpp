#include "conversations/usage/compaction_policy.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(CompactionPolicy, InstructionKeepsAtLeastOneTurn)
{
    const std::pair<std::int64_t, const char *> cases[] = {
        {-3, "/compact Keep the last 1 turn as they are, with every file path, command and decision in them; "
             "summarise everything earlier."},
        {0, "/compact Keep the last 1 turn as they are, with every file path, command and decision in them; "
            "summarise everything earlier."},
        {1, "/compact Keep the last 1 turn as they are, with every file path, command and decision in them; "
            "summarise everything earlier."},
        {2, "/compact Keep the last 2 turns as they are, with every file path, command and decision in them; "
            "summarise everything earlier."},
        {10, "/compact Keep the last 10 turns as they are, with every file path, command and decision in them; "
             "summarise everything earlier."},
    };
    for (const auto &[turns, text] : cases)
        EXPECT_EQ(CompactionPolicy::instruction(turns), text) << turns;
}

TEST(CompactionReason, LabelsNameTheReasonInShortTokenCounts)
{
    const std::pair<CompactionReason, const char *> cases[] = {
        {CompactionReason::atLimit(512'000, 500'000), "Quorl · Compacting at the limit, 512k of 500k"},
        {CompactionReason::atLimit(1'234'567, 1'000'000), "Quorl · Compacting at the limit, 1.2M of 1.0M"},
        {CompactionReason::whenIdle(180'000), "Quorl · Compacting before the cache cools, 180k in context"},
        {CompactionReason::whenIdle(0), "Quorl · Compacting before the cache cools, 0 in context"},
    };
    for (const auto &[reason, label] : cases)
        EXPECT_EQ(reason.label(), label);
}

} // namespace
} // namespace quorl
