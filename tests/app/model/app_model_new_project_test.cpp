#include "app_model_fixture.h"

#include "app/model/app_services.h"
#include "app/model/app_shared.h"
#include "app/new_project_folder.h"
#include "app/recent_projects.h"
#include "record/database/project_identity.h"
#include "support/run_task.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::runTask;

TEST(NewProjectFolder, WarnsAboutAFolderThatIsNotEmpty)
{
    struct Case {
        const char *name;
        std::vector<std::string> entries;
        std::optional<NewProjectFolder::Warning> warning;
    };
    const std::vector<Case> cases{
        {"empty", {}, std::nullopt},
        {"only the file manager's file", {".DS_Store"}, std::nullopt},
        {"one file", {"notes.txt"},
         NewProjectFolder::Warning{"\u201Cnew\u201D is not empty",
                                   "It holds 1 item. The git repository and Quorl's files go in beside them."}},
        {"a repository with three more", {".git/", "a", "b", ".hidden"},
         NewProjectFolder::Warning{"\u201Cnew\u201D is not empty", "It holds 4 items and is already a git repository."}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const fs::path folder = fs::path(dir.path().toStdString()) / "new";
        fs::create_directories(folder);
        for (const std::string &entry : c.entries) {
            if (entry.ends_with('/'))
                fs::create_directories(folder / entry);
            else
                std::ofstream(folder / entry) << "x";
        }
        EXPECT_EQ(NewProjectFolder::read(fs::path(folder.string() + "/")).warning(), c.warning);
    }
}

class AppModelNewProject : public ::testing::Test, protected testing::AppModelFixture {
protected:
    std::vector<NewProjectFolderRequest> asked;
    std::vector<NewProjectFolder::Warning> warned;
    std::optional<fs::path> answer;
    bool confirm = true;

    std::unique_ptr<AppModel> rootAnswering()
    {
        auto answering = std::make_shared<AppServices>(*services());
        answering->chooseNewProjectFolder = [this](const NewProjectFolderRequest &request) {
            asked.push_back(request);
            return answer;
        };
        answering->confirmNewProjectFolder = [this](const NewProjectFolder::Warning &warning) {
            warned.push_back(warning);
            return confirm;
        };
        return std::make_unique<AppModel>(codex, claude, answering, state, true, true, true, std::nullopt);
    }

    // The opening's setup refresh runs on its own; the test waits for it
    // (a later refresh ends after it) before the model goes.
    static void settle(AppModel &root, const fs::path &folder)
    {
        if (AppModel *session = root.session(folder))
            runTask(session->refreshProjectSetup());
    }
};

TEST_F(AppModelNewProject, AnEmptyFolderBecomesARepositoryWithAnIdOpenedWithItsSheet)
{
    const fs::path folder = makeFolder("fresh");
    std::ofstream(folder / ".DS_Store") << "x";
    answer = folder;
    auto root = rootAnswering();
    // Git runs on the git runner's thread: the creation waits for it while
    // the main loop keeps turning.
    int ticks = 0;
    QTimer ticking;
    QObject::connect(&ticking, &QTimer::timeout, [&] { ++ticks; });
    ticking.start(0);
    QCoro::Task<bool> creating = root->createProject();
    EXPECT_FALSE(creating.isReady());
    EXPECT_TRUE(runTask(std::move(creating)));
    ticking.stop();
    EXPECT_GT(ticks, 0);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.front().title, "Create Project");
    EXPECT_EQ(asked.front().message, "Choose or make an empty folder for the new project.");
    EXPECT_TRUE(warned.empty());
    EXPECT_TRUE(fs::is_directory(folder / ".git"));
    EXPECT_TRUE(fs::exists(folder / ".quorl" / "project-id"));
    AppModel *session = root->session(folder);
    ASSERT_NE(session, nullptr);
    EXPECT_TRUE(session->pendingProjectSheet());
    EXPECT_EQ(session->section(), WorkspaceSection::home);
    settle(*root, folder);
}

TEST_F(AppModelNewProject, ARepositoryKeepsItsHistoryAndItsId)
{
    const fs::path folder = makeFolder("kept");
    fs::create_directories(folder / ".git");
    std::ofstream(folder / ".git" / "marker") << "mine";
    const QUuid id = ProjectIdentity::ensure(folder);
    auto root = rootAnswering();
    EXPECT_TRUE(runTask(root->createProject(NewProjectFolder::read(folder))));
    // No git ran: a real init would have added its own files.
    EXPECT_FALSE(fs::exists(folder / ".git" / "HEAD"));
    EXPECT_EQ(ProjectIdentity::ensure(folder), id);
    settle(*root, folder);
}

TEST_F(AppModelNewProject, CancelsAndFailuresLeaveTheirIssue)
{
    auto root = rootAnswering();
    // Nothing chosen: nothing said.
    EXPECT_FALSE(runTask(root->createProject()));
    EXPECT_EQ(root->issue(), std::nullopt);

    // A folder that is not empty, declined.
    const fs::path busy = makeFolder("busy");
    std::ofstream(busy / "notes.txt") << "x";
    answer = busy;
    confirm = false;
    EXPECT_FALSE(runTask(root->createProject()));
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_EQ(warned.front().title, "\u201Cbusy\u201D is not empty");
    EXPECT_FALSE(fs::exists(busy / ".git"));

    // A folder that cannot be listed.
    answer = home / "missing";
    EXPECT_FALSE(runTask(root->createProject()));
    EXPECT_TRUE(root->issue()->starts_with("The folder could not be read: "));

    // Git cannot make a repository inside a file.
    const fs::path blocked = makeFolder("blocked");
    std::ofstream(blocked / ".quorl") << "a file where the folder goes";
    EXPECT_FALSE(runTask(root->createProject(NewProjectFolder{blocked / "inner", {}})));
    EXPECT_TRUE(root->issue()->starts_with("The git repository could not be created: "));

    // An id file that cannot be written.
    EXPECT_FALSE(runTask(root->createProject(NewProjectFolder{blocked, {".git", ".quorl"}})));
    EXPECT_TRUE(root->issue()->starts_with("The project's id could not be written: "));

    // An unsaved governance edit asks for nothing.
    root->shared().dirtyGovernanceEditors.insert(QUuid::createUuid());
    const std::size_t askedBefore = asked.size();
    EXPECT_FALSE(runTask(root->createProject()));
    EXPECT_EQ(asked.size(), askedBefore);
    EXPECT_EQ(root->issue(),
              "An edit to a pattern or principle has not saved; resolve it on its page before switching projects.");
}

TEST_F(AppModelNewProject, TheDialogOpensBesideTheLatestRecentProject)
{
    const fs::path earlier = makeProject("work") / "earlier";
    fs::create_directories(earlier);
    auto root = rootAnswering();
    EXPECT_FALSE(runTask(root->createProject()));
    testing::replaceRecentProjects(*root, recentProjectEntries({earlier.string(), makeProject("later").string()}));
    EXPECT_FALSE(runTask(root->createProject()));
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[0].startingFolder, std::nullopt);
    EXPECT_EQ(asked[1].startingFolder, home / "work");
}

} // namespace
} // namespace quorl
