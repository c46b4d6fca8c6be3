#include "app/app_model_fixture.h"
#include "app/model/app_model.h"
#include "app/workspace_catalog.h"
#include "core/files/project_file.h"
#include "governance/governance_notifications.h"
#include "lifecycle/engine/snapshot/lifecycle_overview_model.h"
#include "lifecycle/pages/git/git_changes_column.h"
#include "lifecycle/pages/git/git_commit_confirmation.h"
#include "lifecycle/pages/git/git_commit_row.h"
#include "lifecycle/pages/git/git_patch_view.h"
#include "lifecycle/pages/git/git_path_text.h"
#include "lifecycle/pages/git/project_git_detail.h"
#include "lifecycle/pages/git/project_git_section.h"
#include "lifecycle/pages/git/project_git_view.h"
#include "lifecycle/pages/lifecycle_section_pages.h"
#include "conversations/conversation_git.h"
#include "screens/git_sample.h"
#include "support/git_setup.h"
#include "support/run_task.h"
#include "support/views/recording_documents.h"
#include "support/wait_until.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

void letPageSettle()
{
    for (int n = 0; n < 20; ++n)
        QCoreApplication::processEvents();
}

// Whether the page, settled, shows that its folder holds no repository.
bool showsNoRepository(ProjectGitView &page)
{
    letPageSettle();
    const QWidget *empty = page.findChild<QWidget *>(QStringLiteral("noRepository"));
    return empty && empty->isVisible();
}

// Whether the page, settled, says the sentence in its body, apart from the
// error line, with every line of it in sight.
bool saysInItsBody(ProjectGitView &page, const std::string &sentence)
{
    letPageSettle();
    const QWidget *errorLine = page.findChild<QWidget *>(QStringLiteral("errorLine"));
    for (const QLabel *label : page.findChildren<QLabel *>())
        if (label->isVisible() && !errorLine->isAncestorOf(label) && label->text().toStdString() == sentence)
            return label->height() >= label->heightForWidth(label->width());
    return false;
}

class GitPageTest : public ::testing::Test, public AppModelFixture {
protected:
    RecordingDocuments documents;
    GitViewServices services()
    {
        return {clock, hub, std::make_shared<const ConversationGit>(clock), documents, nullptr};
    }
};

TEST_F(GitPageTest, RefreshesWhenShownThreeSecondsAfterEachRefreshAndOnEveryGovernanceSave)
{
    GitSample sample;
    WorkspaceGitModel::Operations operations = sample.operations();
    int snapshots = 0;
    operations.snapshot = [&snapshots, snapshot = sample.snapshot](fs::path) -> QCoro::Task<WorkspaceGit::Snapshot> {
        ++snapshots;
        co_return WorkspaceGit::Snapshot(snapshot);
    };
    ProjectGitView page("/home/ada/shop", services(), operations);
    EXPECT_EQ(snapshots, 0);
    page.show();
    letPageSettle();
    EXPECT_EQ(snapshots, 1);
    clock.advance(2900ms);
    letPageSettle();
    EXPECT_EQ(snapshots, 1);
    clock.advance(100ms);
    letPageSettle();
    EXPECT_EQ(snapshots, 2);
    hub.post(governanceSavedNotification, nullptr);
    letPageSettle();
    EXPECT_EQ(snapshots, 3);
    page.hide();
    clock.advance(10s);
    hub.post(governanceSavedNotification, nullptr);
    letPageSettle();
    EXPECT_EQ(snapshots, 3);
}

TEST_F(GitPageTest, AFolderWithoutARepositoryOffersToInitialiseItAndCallsNothingClean)
{
    const fs::path folder = makeFolder("plain");
    ProjectGitView page(folder, services(), WorkspaceGitModel::Operations::runner());
    page.show();
    ASSERT_TRUE(waitUntil([&] { return showsNoRepository(page); }));
    for (const QLabel *label : page.findChildren<QLabel *>())
        EXPECT_FALSE(label->isVisible() && label->text().contains(QStringLiteral("Working tree clean")))
            << label->objectName().toStdString();
    EXPECT_EQ(page.findChild<QWidget *>(QStringLiteral("summary")), nullptr);
}

// A project folder that went while its window was open offered to make a
// repository there, which failed with git's "cannot change to"; then its
// sentence, centred, showed only its first line and a half.
TEST_F(GitPageTest, AFolderThatWentSaysSoAndOffersNothingThatNeedsIt)
{
    const fs::path folder = makeFolder("vanishing");
    ProjectGitView page(folder, services(), WorkspaceGitModel::Operations::runner());
    page.show();
    ASSERT_TRUE(waitUntil([&] { return showsNoRepository(page); }));
    fs::remove_all(folder);
    clock.advance(3s);
    ASSERT_TRUE(waitUntil([&] {
        letPageSettle();
        const QWidget *gone = page.findChild<QWidget *>(QStringLiteral("folderGone"));
        return gone && gone->isVisible();
    }));
    EXPECT_TRUE(saysInItsBody(page, projectFolderGone(folder)));
    EXPECT_FALSE(page.findChild<QWidget *>(QStringLiteral("initialize"))->isVisible());
    try {
        runTask(WorkspaceGit::shared().initialize(folder));
        ADD_FAILURE() << "initialised";
    } catch (const QuorlError &refused) {
        EXPECT_EQ(refused.what(), projectFolderGone(folder));
    }
    EXPECT_FALSE(fs::exists(folder)) << "not made again";
}

// The whole road on a real repository: the page lists the change, the
// review is confirmed, and the commit shows in the history.
TEST_F(GitPageTest, ACommitConfirmedOnThePageAppearsInTheHistory)
{
    const fs::path project = makeProject("shop");
    setUpGit(project, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    setUpGit(project, {QStringLiteral("config"), QStringLiteral("user.name"), QStringLiteral("Quorl Test")});
    setUpGit(project, {QStringLiteral("config"), QStringLiteral("user.email"), QStringLiteral("test@quorl.invalid")});
    writeTestFile(project / "docs" / "money.md", "Money is integers.\n");
    writeTestFile(project / "src" / "main.c", "int main;\n");
    setUpGit(project, {QStringLiteral("add"), QStringLiteral("-A")});
    setUpGit(project, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("First")});
    writeTestFile(project / "docs" / "money.md", "Money is integers of cents.\n");
    writeTestFile(project / "src" / "main.c", "int main();\n");

    ProjectGitView page(project, services());
    page.resize(1180, 720);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.model().snapshot() != nullptr; }));
    letPageSettle();
    EXPECT_EQ(page.model().selected(), std::set<std::string>{"docs/money.md"});
    page.changes()->reviewButton().click();
    ASSERT_TRUE(waitUntil([&] { return page.confirmation() != nullptr; }));
    page.confirmation()->commitButton().click();
    // The commit counts until its closing refresh and notification are done.
    ASSERT_TRUE(waitUntil([&] { return page.model().notice().has_value() && WorkspaceGitModel::activeCommits() == 0; }));
    letPageSettle();
    ASSERT_EQ(page.model().history().size(), 2u);
    EXPECT_EQ(page.model().history().front().subject, "Update Quorl principles");
    EXPECT_EQ(*page.model().notice(), "Committed " + page.model().history().front().id.substr(0, 8) + ".");
    EXPECT_EQ(page.confirmation(), nullptr);
    // The other file stays changed and out of the commit.
    ASSERT_EQ(page.model().snapshot()->changes.size(), 1u);
    EXPECT_EQ(page.model().snapshot()->changes.front().path, "src/main.c");
}

// A control character in a file name was drawn as nothing: "new<LF>line.txt"
// read "newline.txt", the name of another file, in the change rows and a
// commit's file rows, and made two lines, two paths to read, of the commit
// confirmation's list.
TEST_F(GitPageTest, ControlCharactersInNamesShowAsTheirPictures)
{
    const fs::path project = makeProject("shop");
    setUpGit(project, {QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("main")});
    writeTestFile(project / "new\nline.txt", "x\n");
    writeTestFile(project / "newline.txt", "y\n");
    writeTestFile(project / "tab\there.txt", "z\n");
    setUpGit(project, {QStringLiteral("add"), QStringLiteral("-A")});
    setUpGit(project, {QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("Odd names")});
    writeTestFile(project / "another\nnew.txt", "w\n");
    writeTestFile(project / "bell\a.txt", "v\n");

    ProjectGitView page(project, services());
    page.resize(1180, 720);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return page.model().snapshot() != nullptr && !page.rows().empty(); }));
    letPageSettle();
    const auto drawn = [](const QWidget &in) {
        std::set<std::string> names;
        for (const GitPathText *path : in.findChildren<GitPathText *>())
            names.insert(path->shown(path->width()).toStdString());
        return names;
    };
    EXPECT_EQ(drawn(*page.changes()), (std::set<std::string>{"another␊new.txt", "bell␇.txt"}));

    GitCommitRow &commit = *page.rows()[0];
    commit.setExpanded(true);
    ASSERT_TRUE(waitUntil([&] { return commit.files().has_value(); }));
    letPageSettle();
    EXPECT_EQ(drawn(commit),
              (std::set<std::string>{".quorl/project-id", "new␊line.txt", "newline.txt", "tab␉here.txt"}));
    const auto lineFeed = std::find_if(commit.files()->begin(), commit.files()->end(),
                                       [](const WorkspaceGit::CommitFile &file) { return file.path == "new\nline.txt"; });
    ASSERT_NE(lineFeed, commit.files()->end());
    commit.openPatch(*lineFeed);
    ASSERT_NE(commit.patchSheet(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return commit.patchSheet()->content().has_value(); }));
    EXPECT_NE(commit.patchSheet()->content()->find("+x"), std::string::npos) << "the file itself";
    const auto *patchPath = commit.patchSheet()->findChild<QLabel *>(QStringLiteral("path"));
    ASSERT_NE(patchPath, nullptr);
    EXPECT_EQ(patchPath->text().toStdString(), "new␊line.txt");

    page.model().setSelection(std::set<std::string>{"another\nnew.txt", "bell\a.txt"});
    page.model().setTypedMessage("Odd names too");
    letPageSettle();
    page.changes()->reviewButton().click();
    ASSERT_TRUE(waitUntil([&] { return page.confirmation() != nullptr; })) << page.model().error().value_or("");
    const auto *paths = page.confirmation()->findChild<QPlainTextEdit *>(QStringLiteral("paths"));
    ASSERT_NE(paths, nullptr);
    EXPECT_EQ(paths->toPlainText().toStdString(), "another␊new.txt\nbell␇.txt") << "one line a path";
}

TEST_F(GitPageTest, DeletedFileCannotBeOpenedButItsPathCopies)
{
    const fs::path project = makeProject("shop");
    ProjectGitDetail detail(project, ProjectGitChange{"gone.txt", " D", false}, 0, services());
    letPageSettle();
    EXPECT_FALSE(detail.findChild<QPushButton *>(QStringLiteral("open"))->isEnabled());
    detail.copyPath();
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), (project / "gone.txt").string());
}

TEST_F(GitPageTest, TheSectionBuildsANewPageForANewRevisionOrFolder)
{
    const std::unique_ptr<AppModel> root = makeRoot(false);
    AppModel *session = root->openSession(makeProject("shop"));
    WorkspacePageMaker pages = lifecycleSectionPages(documents);
    LifecycleOverviewModel overview(clock);
    const WorkspaceSnapshot catalog;
    const WorkspacePageInputs inputs{overview, catalog};
    std::unique_ptr<QWidget> made(pages(*session, WorkspaceSection::git, inputs, nullptr));
    auto *section = qobject_cast<ProjectGitSection *>(made.get());
    ASSERT_NE(section, nullptr);
    const QPointer<ProjectGitView> first = section->page();
    ASSERT_NE(first, nullptr);
    first->model().setTypedMessage("Typed");
    session->setWorkspaceRevision(session->workspaceRevision() + 1);
    letPageSettle();
    ASSERT_NE(section->page(), nullptr);
    EXPECT_TRUE(first.isNull());
    EXPECT_FALSE(section->page()->model().typedMessage());

    ASSERT_FALSE(root->project());
    EXPECT_EQ(pages(*root, WorkspaceSection::git, inputs, nullptr), nullptr) << "the workspace asks for a project";
}

} // namespace
} // namespace quorl::testing
