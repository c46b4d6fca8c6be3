#include "record/operations/environment_operations.h"
#include "record_test_support.h"
#include "support/run_task.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

Environment worktree()
{
    return Environment(0, EnvironmentMode::worktree, "/tmp/env", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                       std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                       EnvironmentStatus::creating);
}

using EnvironmentCreationTest = StoreFixture;

// Both creations are queued on the store's executor before either runs;
// each chooses its number and inserts its row in one job, so neither can
// take the number the other is about to insert.
TEST_F(EnvironmentCreationTest, CreationsQueuedTogetherTakeDifferentNumbers)
{
    const auto create = [&] {
        return store->perform([](StoreSession &session) { return insertEnvironment(session, worktree()).index; });
    };
    auto first = create();
    auto second = create();
    EXPECT_EQ(runTask(std::move(first)), 1);
    EXPECT_EQ(runTask(std::move(second)), 2);
}

} // namespace
} // namespace quorl::testing
