#include "app/workspace_child_processes.h"

#include "app/model/app_model.h"
#include "app_model_fixture.h"
#include "support/run_task.h"
#include "support/wait_until.h"
#include "workspace/workspace_process.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

class ShutdownStopsCommands : public ::testing::Test, public AppModelFixture {};

TEST_F(ShutdownStopsCommands, QuittingEndsEveryCommandStillRunning)
{
    WorkspaceChildProcesses commands;
    auto withCommands = std::make_shared<AppServices>(*services());
    withCommands->childProcesses = &commands;
    AppModel root(codex, claude, withCommands, state, true, true, true, std::nullopt);
    const fs::path folder = home;
    // Started commands are registered before the runner first waits.
    auto sleeping = WorkspaceProcess::run("/bin/sh", {"-c", "sleep 30"}, folder, {}, folder / "sleep.log", 60, 1, 60);
    auto stubborn = WorkspaceProcess::run("/bin/sh", {"-c", "trap '' TERM; : > ignoring; while :; do sleep 0.05; done"},
                                          folder, {}, folder / "stubborn.log", 60, 30, 60);
    // Only a shell that already ignores SIGTERM shows that the second
    // signal is needed; on a busy machine it may not have got that far.
    ASSERT_TRUE(waitUntil([&] { return fs::exists(folder / "ignoring"); }));

    root.shutdown();

    const WorkspaceProcess::Run slept = runTask(std::move(sleeping));
    const WorkspaceProcess::Run killed = runTask(std::move(stubborn));
    EXPECT_TRUE(slept.cancelled);
    EXPECT_EQ(slept.status, 143);
    EXPECT_TRUE(killed.cancelled);
    EXPECT_EQ(killed.status, 137);
    EXPECT_LT(killed.duration, 10);
}

} // namespace
} // namespace quorl::testing
