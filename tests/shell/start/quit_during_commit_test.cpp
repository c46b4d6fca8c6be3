#include "core/notification_hub.h"
#include "screens/git_sample.h"
#include "support/run_task.h"
#include "window_kit/app_delegate.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// The guard the program installs: a commit counts from its start until its
// closing refresh and notification are done.
TEST(QuitDuringCommitTest, TheGuardRefusesWhileACommitIsUnderWay)
{
    NotificationHub hub;
    GitSample sample;
    GitGate gate;
    auto model = WorkspaceGitModel::create("/home/ada/shop", hub, sample.operations(GitGate::commitAfter(gate)));
    runTask(model->refresh());
    runTask(model->prepare());
    ASSERT_TRUE(model->review());

    AppDelegate delegate;
    delegate.quit.recording =
        AppDelegate::QuitChecks::anyUnderWay({[] { return false; }, [] { return WorkspaceGitModel::activeCommits() > 0; }});
    std::vector<QuitAlert> shown;
    delegate.quit.ask = [&](QuitAlert alert) {
        shown.push_back(alert);
        return -1;
    };
    bool committing = false;
    auto commit = [](std::shared_ptr<WorkspaceGitModel> model, bool &committing) -> QCoro::Task<void> {
        committing = true;
        co_await model->commit(*model->review());
        committing = false;
    };
    QCoro::Task<void> running = commit(model, committing);
    ASSERT_TRUE(committing);
    EXPECT_FALSE(delegate.shouldTerminate());
    EXPECT_EQ(shown, std::vector<QuitAlert>{QuitAlert::recording});

    gate.open();
    QCoro::waitFor(std::move(running));
    EXPECT_FALSE(committing);
    EXPECT_FALSE(delegate.quit.recording());
}

} // namespace
} // namespace quorl::testing
