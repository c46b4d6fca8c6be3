#include "record/database/project_identity.h"
#include "record/project_store.h"
#include "record_test_support.h"
#include "sample_records.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(CrashedWriter, LeavesARecordHoldingExactlyTheCommittedRows)
{
    QTemporaryDir directory;
    const auto root = testing::pathIn(directory, "project");
    const auto state = testing::pathIn(directory, "state");
    std::filesystem::create_directories(root);
    testing::placeCurrentRecord(ProjectStore::databaseURL(state, ProjectIdentity::ensure(root)));

    QProcess child;
    child.start(QStringLiteral(QUORL_RECORD_CRASH_CHILD),
                {QString::fromStdString(root.string()), QString::fromStdString(state.string())});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray output;
    ASSERT_TRUE(testing::waitUntil([&] {
        output += child.readAllStandardOutput();
        return output.contains("ready") || child.state() == QProcess::NotRunning;
    }, std::chrono::seconds(60)));
    ASSERT_TRUE(output.contains("ready")) << child.readAllStandardError().toStdString();
    EXPECT_TRUE(std::filesystem::file_size(std::filesystem::path(ProjectStore::databaseURL(state, ProjectIdentity::ensure(root)).string() + "-wal")) > 0);
    child.kill();
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    NotificationHub hub;
    const auto store = ProjectStore::open(root, state, hub);
    std::vector<std::string> names;
    for (const SampleScope &scope : testing::runTask(store->list<SampleScope>(true)))
        names.push_back(scope.name);
    EXPECT_EQ(names, (std::vector<std::string>{"committed-0", "committed-1", "committed-2", "batch-0", "batch-1",
                                               "batch-2", "batch-3", "batch-4"}));
    SampleScope more;
    more.name = "after the crash";
    EXPECT_EQ(testing::runTask(store->insert(more)).name, "after the crash");
}

} // namespace
} // namespace quorl
