#include "governance/governance_detail_rules.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(GovernanceDetailRulesTest, TheMoreMenuFollowsTheBufferTheChangeAndGit)
{
    using K = GovernanceKind;
    struct Case {
        const char *name;
        GovernanceMenuInputs inputs;
        GovernanceMenuState expected;
    };
    // Fields: kind, linked, owned, locked, missing, changed, gitBusy ->
    // copy, registry, rename, commit, trash.
    const Case cases[] = {
        {"own changed pattern", {K::patterns, false, true, false, false, true, false}, {true, false, true, true, true}},
        {"linked, not the author's", {K::patterns, true, false, false, false, true, false},
         {true, true, false, true, true}},
        {"principle without change", {K::principles, false, true, false, false, false, false},
         {false, false, true, false, true}},
        {"locked while the agent writes", {K::patterns, false, true, true, false, true, false},
         {true, false, false, false, false}},
        {"moved to the Trash", {K::patterns, false, false, false, true, true, false}, {true, false, false, false, false}},
        {"git at work", {K::principles, false, true, false, false, true, true}, {false, false, true, false, true}},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(governanceMenuState(test.inputs), test.expected);
    }
}

TEST(GovernanceDetailRulesTest, SaveIsOfferedOnlyForAnUnsavedDraftThatMayBeWritten)
{
    struct Case {
        bool dirty, owned, locked, expected;
    };
    const Case cases[] = {
        {true, true, false, true},   {false, true, false, false}, {true, false, false, false},
        {true, true, true, false},   {false, false, true, false},
    };
    for (const Case &test : cases)
        EXPECT_EQ(governanceCanSave(test.dirty, test.owned, test.locked), test.expected)
            << test.dirty << test.owned << test.locked;
    EXPECT_EQ(governanceCommitMessage(GovernanceKind::patterns), "Update Quorl patterns");
    EXPECT_EQ(governanceCommitMessage(GovernanceKind::principles), "Update Quorl principles");
}

} // namespace
} // namespace quorl
