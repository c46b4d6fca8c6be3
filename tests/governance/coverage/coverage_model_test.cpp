#include "governance/coverage/coverage_model.h"

#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "governance/coverage/coverage_test_support.h"
#include "governance/coverage/gated_library.h"
#include "governance/governance_library.h"
#include "support/git_setup.h"
#include "support/run_task.h"
#include "support/manual_clock.h"
#include "support/wait_until.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace quorl {
namespace {

namespace fs = std::filesystem;

using testing::CoverageGate;
using testing::GatedLibrary;

class CoverageModelTest : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    fs::path root = fs::canonical(fs::path(temporary.path().toStdString()));
    fs::path project = root / "shop";
    testing::ManualClock clock;
    std::shared_ptr<GatedLibrary> library = std::make_shared<GatedLibrary>();
    CoverageModel model{library, clock};
    CoverageGate first, second, third;

    CoverageModelTest() { testing::writeTestFile(project / "src/a.cpp", "a\n"); }

    static std::vector<GovernanceItem> itemsWith(const std::string &glob)
    {
        return {testing::coverageItem(GovernanceKind::patterns, "/lib/p.md", {glob})};
    }
    void waitForClassify(std::size_t left)
    {
        ASSERT_TRUE(testing::waitUntil([this, left] { return library->gates.size() == left; }));
    }
};

TEST_F(CoverageModelTest, EnsureWithoutAProjectDoesNothing)
{
    int announced = 0;
    QObject::connect(&model, &CoverageModel::willChange, [&announced] { ++announced; });
    auto task = model.ensure(std::nullopt, itemsWith("**"));
    ASSERT_TRUE(task.isReady());
    EXPECT_EQ(announced, 0);
    EXPECT_EQ(model.generation(), 0);
    EXPECT_EQ(model.scan(std::nullopt), nullptr);
    EXPECT_FALSE(model.isScanning(std::nullopt));
}

// Counts what the main thread's loop is given to do.
class MainLoopWork final : public QObject {
public:
    MainLoopWork() { QCoreApplication::instance()->installEventFilter(this); }
    ~MainLoopWork() override { QCoreApplication::instance()->removeEventFilter(this); }
    int calls = 0;

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        if (event->type() == QEvent::MetaCall)
            ++calls;
        return QObject::eventFilter(receiver, event);
    }
};

// A big scan's last share goes wherever the last view lets go, also as the
// windows are torn down after the program's loop has ended: it is freed on
// a pool thread that gives the main thread nothing to finish, which there
// would never be done and would be left over at the end.
TEST_F(CoverageModelTest, TheLastShareOfABigScanIsFreedWithNothingLeftForTheMainLoop)
{
    CoverageScan scan;
    scan.files.resize(CoverageModel::offThreadRelease);
    std::shared_ptr<const CoverageScan> shared = CoverageModel::shared(std::move(scan));
    ASSERT_TRUE(waitForBackgroundThreads(std::chrono::seconds(20)));
    QCoreApplication::processEvents();
    MainLoopWork work;
    shared.reset();
    ASSERT_TRUE(waitForBackgroundThreads(std::chrono::seconds(20)));
    QCoreApplication::processEvents();
    EXPECT_EQ(work.calls, 0);
}

TEST_F(CoverageModelTest, OnlyTheLastStartedRescanIsStored)
{
    library->gates = {&first, &second};
    auto older = model.ensure(project, itemsWith("src/**"));
    // The older scan takes the first gate before the newer one starts.
    waitForClassify(1);
    auto newer = model.ensure(project, itemsWith("src/**"));
    EXPECT_EQ(model.generation(), 2);
    EXPECT_TRUE(model.isScanning(project));
    waitForClassify(0);

    second.open();
    ASSERT_TRUE(testing::waitUntil([&newer] { return newer.isReady(); }));
    ASSERT_NE(model.scan(project), nullptr);
    const Date stored = model.scan(project)->scannedAt;
    EXPECT_FALSE(model.scanning());

    clock.advance(std::chrono::seconds(5));
    first.open();
    ASSERT_TRUE(testing::waitUntil([&older] { return older.isReady(); }));
    EXPECT_EQ(model.scan(project)->scannedAt, stored) << "the superseded scan is dropped";
    EXPECT_EQ(model.scans().size(), 1u);

    // Current items scan nothing; changed globs rescan once.
    auto same = model.ensure(project, itemsWith("src/**"));
    EXPECT_TRUE(same.isReady());
    EXPECT_EQ(model.generation(), 2);
    library->gates = {&third};
    auto changed = model.ensure(project, itemsWith("docs/**"));
    EXPECT_EQ(model.generation(), 3);
    waitForClassify(0);
    third.open();
    ASSERT_TRUE(testing::waitUntil([&changed] { return changed.isReady(); }));
    EXPECT_EQ(model.scan(project)->catalog, CoverageScan::catalogKey(itemsWith("docs/**")));
}

TEST_F(CoverageModelTest, AFailureKeepsTheEarlierScanAndTheNextRescanClearsTheIssue)
{
    library->gates = {&first, &second, &third};
    second.failing = true;
    auto succeeded = model.rescan(project, itemsWith("**"));
    waitForClassify(2);
    first.open();
    ASSERT_TRUE(testing::waitUntil([&succeeded] { return succeeded.isReady(); }));
    const CoverageScan kept = *model.scan(project);

    auto failed = model.rescan(project, itemsWith("src/**"));
    waitForClassify(1);
    second.open();
    ASSERT_TRUE(testing::waitUntil([&failed] { return failed.isReady(); }));
    EXPECT_EQ(model.issue(), "Matcher answered for a different set of files or groups.");
    EXPECT_EQ(*model.scan(project), kept);
    EXPECT_FALSE(model.scanning());

    auto again = model.rescan(project, itemsWith("src/**"));
    EXPECT_EQ(model.issue(), std::nullopt);
    waitForClassify(0);
    third.open();
    ASSERT_TRUE(testing::waitUntil([&again] { return again.isReady(); }));
    EXPECT_EQ(model.scan(project)->catalog, CoverageScan::catalogKey(itemsWith("src/**")));
}

// The application's model went while a scan ran: the scan ends without
// reaching it, which the sanitizers would catch.
TEST_F(CoverageModelTest, AModelGoneWhileItScansIsLeftAlone)
{
    struct Case {
        const char *name;
        std::function<QCoro::Task<void>(CoverageModel &)> start;
    };
    const std::vector<Case> cases{
        {"an ensure", [this](CoverageModel &gone) { return gone.ensure(project, itemsWith("**")); }},
        {"a rescan", [this](CoverageModel &gone) { return gone.rescan(project, itemsWith("**")); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CoverageGate gate;
        library->gates = {&gate};
        auto gone = std::make_unique<CoverageModel>(library, clock);
        auto task = c.start(*gone);
        waitForClassify(0);
        gone.reset();
        gate.open();
        ASSERT_TRUE(testing::waitUntil([&task] { return task.isReady(); }));
    }
}

TEST_F(CoverageModelTest, AFolderHasOneKeyThroughALinkOrACurrentFolderComponent)
{
    fs::create_directory_symlink(project, root / "link");
    library->gates = {&first};
    auto task = model.rescan(root / "link", itemsWith("**"));
    for (const fs::path &same : {project, project / ".", root / "link", root / "link/", root / "shop/../shop"})
        EXPECT_TRUE(model.isScanning(same)) << same;
    waitForClassify(0);
    first.open();
    ASSERT_TRUE(testing::waitUntil([&task] { return task.isReady(); }));
    for (const fs::path &same : {project, project / ".", root / "link", root / "link/", root / "shop/../shop"})
        EXPECT_NE(model.scan(same), nullptr) << same;
    EXPECT_EQ(model.scans().begin()->first, project.string());
    EXPECT_EQ(model.scan(project)->project, project);
    EXPECT_EQ(model.scan(root / "other"), nullptr);
}

} // namespace
} // namespace quorl
