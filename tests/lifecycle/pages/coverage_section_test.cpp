#include "app/app_model_fixture.h"
#include "app/model/app_model.h"
#include "conversations/conversation_git.h"
#include "governance/coverage/coverage_model.h"
#include "governance/coverage/coverage_test_support.h"
#include "governance/governance_project_library.h"
#include "governance/views/coverage_treemap_view.h"
#include "governance/views/workspace_coverage.h"
#include "lifecycle/pages/lifecycle_section_pages.h"
#include "platform/views/scene_registry.h"
#include "shell/project_window/workspace_view.h"
#include "support/git_setup.h"
#include "support/test_paths.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/recording_documents.h"
#include "support/wait_until.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

class CoverageSectionTest : public ::testing::Test, public AppModelFixture {
protected:
    RecordingDocuments documents;

    CoverageSectionTest() { governance = std::make_shared<GovernanceProjectLibrary>(coverageMatcherSetup()); }
};

// The road a person takes: the project window goes to the coverage section,
// whose page scans the project with the patterns the catalog listed.
TEST_F(CoverageSectionTest, NavigatingAProjectWindowToCoverageScansItWithItsPatterns)
{
    const fs::path project = makeProject("shop");
    writeTestFile(project / ".quorl/patterns/sources.md",
                  "---\nname: Sources\nmatchCriteria: {globs: [\"src/**\"]}\n---\nBody\n");
    writeTestFile(project / "src/main.cpp", "int main() {}\n");
    writeTestFile(project / "notes.txt", "notes\n");
    setUpGit(project, {QStringLiteral("init"), QStringLiteral("-q")});
    const std::unique_ptr<AppModel> root = makeRoot(false);
    AppModel *session = root->openSession(project);
    SceneRegistry scenes;
    ConversationViewFixture host{clock, hub, {}};
    ConversationGit git{clock};
    auto view = std::make_unique<WorkspaceView>(*session, host.services, scenes, git);
    view->setSectionPages(lifecycleSectionPages(documents));
    view->resize(1280, 820);
    view->show();

    session->navigate(WorkspaceSection::coverage);
    ASSERT_TRUE(waitUntil([&] { return qobject_cast<WorkspaceCoverage *>(view->page()) != nullptr; }));
    auto *page = qobject_cast<WorkspaceCoverage *>(view->page());
    const CoverageModel &coverage = CoverageModel::of(*session);
    ASSERT_TRUE(waitUntil([&] {
        // The catalog's listing reaches the page after its first scan; the
        // page draws the scan on its next turn, so the map's cells follow.
        const auto scan = coverage.scan(project);
        return scan && scan->catalog.find("sources.md") != std::string::npos &&
               page->mapState() == WorkspaceCoverage::MapState::treemap && page->tags().isEmpty() &&
               !page->treemap().cells().empty();
    })) << page->scanNote().toStdString();
    const auto scan = coverage.scan(project);
    EXPECT_TRUE(scan->usedGit);
    std::vector<std::string> governed;
    for (const CoverageFile &file : scan->files)
        if (!file.patterns.empty())
            governed.push_back(file.path);
    EXPECT_EQ(governed, std::vector<std::string>{"src/main.cpp"});
    EXPECT_EQ(&CoverageModel::of(*session), &coverage) << "one coverage model for the session's life";
    EXPECT_NE(&CoverageModel::of(*root), &coverage);
}

// The scan lists and measures away from the main thread: a timer there keeps
// its beat while fifty thousand files are scanned.
TEST_F(CoverageSectionTest, TheMainThreadKeepsItsTimersWhileALargeProjectIsScanned)
{
    const fs::path project = makeProject("large");
    for (int folder = 0; folder < 50; ++folder)
        for (int file = 0; file < 1000; ++file)
            writeTestFile(project / ("d" + std::to_string(folder)) / ("f" + std::to_string(file) + ".txt"),
                          "one\ntwo\n");
    const std::unique_ptr<AppModel> root = makeRoot(false);
    CoverageModel &coverage = CoverageModel::of(*root);
    auto scanning = coverage.rescan(project, {});
    QElapsedTimer elapsed;
    elapsed.start();
    qint64 last = 0;
    qint64 longest = 0;
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longest = std::max(longest, elapsed.elapsed() - last);
        last = elapsed.elapsed();
    });
    beat.start(20);
    ASSERT_TRUE(waitUntil([&scanning] { return scanning.isReady(); }, std::chrono::seconds(240)));
    ASSERT_NE(coverage.scan(project), nullptr) << coverage.issue().value_or("");
    EXPECT_EQ(coverage.scan(project)->files.size(), 50'000u);
    // Generous for a loaded sanitized build; a scan on the main thread
    // stops the beat for seconds.
    EXPECT_LT(longest, 1500);
}

} // namespace
} // namespace quorl::testing
