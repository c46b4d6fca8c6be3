#include "conversations/lifecycle/work_format.h"
#include "core/files/file_access.h"
#include "core/processes/process_group.h"
#include "gate_fixture.h"
#include "record/operations/gate_run_operations.h"
#include "record/project_store.h"
#include "support/run_task.h"
#include "support/wait_until.h"
#include "workspace/leftover_group.h"
#include "workspace/service_liveness.h"
#include "workspace/workspace_worktrees.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A gate's test runs in a process group of its own: when Quorl is killed
// during it, the group lives on. The next start ends it and records the
// run as cut short, saying that it ended it.
class GateCrashTest : public GateFixture {};

TEST_F(GateCrashTest, TheNextStartEndsTheTestAKilledQuorlLeftRunningAndSaysSo)
{
    // The test's shell leaves a second member in its group, as a test
    // that starts a server does.
    const ProjectTest slow = approvedTest("Slow", "sleep 600 & sleep 600");
    const Item story = add(itemRecord("Basket", Resolution::story), "51");
    const GateRun run = recordedRun(GateKind::story, story.id, head());

    QProcess quorl;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORL_TEST_PROJECT"), QString::fromStdString(projectRoot.string()));
    environment.insert(QStringLiteral("QUORL_TEST_STATE"), QString::fromStdString(stateDirectory.string()));
    environment.insert(QStringLiteral("QUORL_TEST_RUN"), QString::fromStdString(idText(run.id)));
    environment.insert(QStringLiteral("QUORL_TEST_TEST"), QString::fromStdString(idText(slow.id)));
    quorl.setProcessEnvironment(environment);
    quorl.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"),
                 QStringLiteral("--gtest_filter=GateCrashChild.DISABLED_RunsTheGateItIsGiven")});
    const fs::path folder = engine->gateLogFolder(run.id);
    std::optional<LeftoverGroup> group;
    ASSERT_TRUE(waitUntil(
        [&] {
            group = LeftoverGroup::read(folder);
            return group && livingGroupMembers(group->group).size() >= 2;
        },
        60s))
        << quorl.readAllStandardOutput().toStdString();
    ::kill(static_cast<pid_t>(quorl.processId()), SIGKILL);
    quorl.waitForFinished(10000);
    ASSERT_TRUE(group->running()) << "the group went with the program";

    runTask(engine->settleRunsCutShort());

    EXPECT_TRUE(waitUntil([&] { return livingGroupMembers(group->group).empty(); }, 10s));
    EXPECT_EQ(runTask(store->fetch<GateRun>(run.id))->result, GateResult::aborted);
    EXPECT_EQ(warningsOn(story.id),
              std::vector<std::string>{"The story gate started " + WorkFormat::clock(run.startedAt)
                                       + " was cut short when Quorl stopped; Quorl ended the test it left running, "
                                         "and nothing runs it now. Run it again."});
}

// A group named for a run that is no longer that program's is left alone:
// its leader started at another time than the run says.
TEST_F(GateCrashTest, AGroupWhosePidNowNamesAnotherProgramIsLeftAlone)
{
    QProcess other;
    other.start(QStringLiteral("sleep"), {QStringLiteral("600")});
    ASSERT_TRUE(other.waitForStarted());
    const pid_t pid = static_cast<pid_t>(other.processId());
    const auto started = ServiceLiveness::startTime(pid);
    ASSERT_TRUE(started);
    const LeftoverGroup earlier{pid, *started - 10s};
    EXPECT_FALSE(earlier.running());
    EXPECT_FALSE(earlier.end(1));
    EXPECT_TRUE(ServiceLiveness::alive(pid));
    other.kill();
    other.waitForFinished();
}

// The child of the crash test: "Quorl" running the gate it is given, until
// its parent kills it.
TEST(GateCrashChild, DISABLED_RunsTheGateItIsGiven)
{
    const fs::path project = qEnvironmentVariable("QUORL_TEST_PROJECT").toStdString();
    const fs::path state = qEnvironmentVariable("QUORL_TEST_STATE").toStdString();
    const QUuid runID = QUuid::fromString(qEnvironmentVariable("QUORL_TEST_RUN"));
    const QUuid testID = QUuid::fromString(qEnvironmentVariable("QUORL_TEST_TEST"));
    NotificationHub hub;
    const std::shared_ptr<ProjectStore> store = ProjectStore::open(project, state, hub);
    const auto engine = std::make_shared<LifecycleEngine>(store, project, nullptr, WorkspaceWorktrees::shared(),
                                                          LifecycleEngine::FreeDiskKB{}, nullptr);
    const GateRun run = *runTask(store->fetch<GateRun>(runID));
    GatePlan plan;
    plan.tests = {*runTask(store->fetch<ProjectTest>(testID))};
    plan.checkout = project;
    (void)runTask(engine->execute(plan, run, {}));
    ADD_FAILURE() << "the test ended before the parent killed this process";
}

} // namespace
} // namespace quorl::testing
