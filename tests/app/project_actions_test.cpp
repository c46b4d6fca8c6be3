#include "app/conversations/conversation_runtime.h"
#include "app/model/app_shared.h"
#include "app_model_fixture.h"
#include "platform/browsers/browser_opener.h"
#include "platform/desktop/desktop_entry_catalog.h"
#include "platform/desktop/local_file_url.h"
#include "support/refused_opening.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <QUrl>

#include <fstream>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

const std::string navigateRefusal =
    "An edit to a pattern or principle has not saved; resolve it on its page before navigating.";
const std::string reloadRefusal =
    "An edit to a pattern or principle has not saved; resolve it on its page before reloading.";

class OpeningDesktop final : public BrowserDesktop {
public:
    std::vector<QUrl> opened;
    bool handles = true;
    void openWithDefault(const QUrl &link, QObject &caller, DesktopOpenFailed failed) override
    {
        opened.push_back(link);
        if (!handles)
            testing::refuseOpening(caller, std::move(failed));
    }
    void alert(const BrowserOpenFailure &) override {}
};

class ProjectActions : public ::testing::Test, protected testing::AppModelFixture {
protected:
    fs::path project = makeProject("shop");
    std::unique_ptr<AppModel> root;
    AppModel *session = nullptr;
    int reveals = 0;

    void open()
    {
        root = makeRoot(false);
        session = root->openSession(project);
        ASSERT_TRUE(session);
        session->revealWorkspace = [this] { ++reveals; };
        reveals = 0;
    }
    std::string savedSection() const
    {
        return JSONValue::decode(read(state / "workspace.json"))["section"].string().value_or("");
    }
    // An executable script that writes its arguments into `into`.
    fs::path script(const fs::path &folder, const fs::path &into) const
    {
        fs::create_directories(folder);
        const fs::path file = folder / "code";
        write(file, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + into.string() + "'\n");
        fs::permissions(file, fs::perms::owner_all);
        return file;
    }
};

TEST_F(ProjectActions, NavigatingSavesAndRevealsUnlessAnEditIsUnsaved)
{
    open();
    session->navigate(WorkspaceSection::stories);
    EXPECT_EQ(session->section(), WorkspaceSection::stories);
    EXPECT_EQ(savedSection(), "stories");
    EXPECT_EQ(reveals, 1);
    // The section already shown is saved and revealed again.
    fs::remove(state / "workspace.json");
    session->navigate(WorkspaceSection::stories);
    EXPECT_EQ(savedSection(), "stories");
    EXPECT_EQ(reveals, 2);

    // An unsaved edit anywhere, another project's too, refuses it whole.
    root->shared().dirtyGovernanceEditors.insert(QUuid::createUuid());
    fs::remove(state / "workspace.json");
    session->navigate(WorkspaceSection::tests);
    EXPECT_EQ(session->section(), WorkspaceSection::stories);
    EXPECT_FALSE(fs::exists(state / "workspace.json"));
    EXPECT_EQ(reveals, 2);
    EXPECT_EQ(session->issue(), navigateRefusal);
}

TEST_F(ProjectActions, ReloadingRaisesTheRevisionRebuildsRecentsAndRefreshesTheSelection)
{
    open();
    testing::runTask(root->recentProjectsSettled());
    ASSERT_EQ(root->shared().recentProjects().front().name, "shop");
    write(project / ".quorl" / "project.json", R"({"name": "Shop"})");

    root->shared().dirtyGovernanceEditors.insert(QUuid::createUuid());
    session->reloadWorkspace();
    testing::runTask(root->recentProjectsSettled());
    EXPECT_EQ(session->workspaceRevision(), 0);
    EXPECT_EQ(root->shared().recentProjects().front().name, "shop");
    EXPECT_EQ(session->issue(), reloadRefusal);
    root->shared().dirtyGovernanceEditors.clear();

    session->navigate(WorkspaceSection::conversations);
    ASSERT_EQ(session->selected(), nullptr);
    const int before = client.refreshes;
    session->reloadWorkspace();
    testing::runTask(root->recentProjectsSettled());
    EXPECT_EQ(session->workspaceRevision(), 1);
    EXPECT_EQ(root->shared().recentProjects().front().name, "Shop");
    EXPECT_EQ(client.refreshes, before);

    auto conversation = listConversation(*session, "Fix it", project.string());
    session->select(conversation->id());
    ASSERT_TRUE(testing::waitUntil([&] { return client.refreshes > before; }));
    const int selected = client.refreshes;
    session->reloadWorkspace();
    ASSERT_TRUE(testing::waitUntil([&] { return client.refreshes > selected; }));
    EXPECT_EQ(session->workspaceRevision(), 2);
    // Elsewhere than Conversations nothing is refreshed.
    session->navigate(WorkspaceSection::home);
    session->reloadWorkspace();
    testing::runTask(root->recentProjectsSettled());
    EXPECT_EQ(client.refreshes, selected + 1);
}

// A folder named in bytes that are not UTF-8 goes as those bytes.
TEST_F(ProjectActions, RevealingHandsTheFolderToTheDesktop)
{
    OpeningDesktop desktop;
    browserDesktop = &desktop;
    open();
    session->revealProject();
    root->revealProject();
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(QString::fromStdString(project.string())));
    EXPECT_EQ(session->issue(), std::nullopt);

    project = makeProject("caf\xe9");
    open();
    session->revealProject();
    ASSERT_EQ(desktop.opened.size(), 2u);
    EXPECT_TRUE(desktop.opened[1].isLocalFile());
    EXPECT_EQ(localFilePath(desktop.opened[1]), session->project());
}

// A desktop with nothing to open folders with, or no desktop at all: the
// window says so rather than do nothing.
TEST_F(ProjectActions, RevealingWithoutAFileManagerSaysWhy)
{
    OpeningDesktop desktop;
    desktop.handles = false;
    for (BrowserDesktop *given : {static_cast<BrowserDesktop *>(&desktop), static_cast<BrowserDesktop *>(nullptr)}) {
        browserDesktop = given;
        open();
        session->revealProject();
        // The desktop answers once its handler has ended.
        EXPECT_TRUE(testing::waitUntil([this] { return session->issue().has_value(); }));
        EXPECT_EQ(session->issue(),
                  "The project folder could not be opened because no file manager is set up to open folders.");
    }
}

TEST_F(ProjectActions, OpensTheEditorFromTheSearchPathOrItsDesktopEntry)
{
    const fs::path empty = home / "empty";
    fs::create_directories(empty);
    DesktopEntryCatalog none({}, {empty});
    applications = &none;
    environment["PATH"] = empty.string();
    open();
    // Without a project nothing is looked up and nothing is said.
    root->openProjectInEditor();
    session->openProjectInEditor();
    ASSERT_TRUE(testing::waitUntil([&] { return session->issue().has_value(); }));
    EXPECT_EQ(session->issue(), "Visual Studio Code is not installed.");
    EXPECT_EQ(root->issue(), std::nullopt);

    struct Case {
        const char *name;
        bool onPath;
    };
    for (const Case c : {Case{"on the search path", true}, Case{"through its desktop entry", false}}) {
        SCOPED_TRACE(c.name);
        const std::string place = c.onPath ? "path" : "entry";
        const fs::path into = home / (place + ".txt");
        const fs::path program = script(home / place / "bin", into);
        const fs::path entries = home / place / "applications";
        fs::create_directories(entries);
        write(entries / "code.desktop",
              "[Desktop Entry]\nType=Application\nName=Visual Studio Code\nExec=" + program.string() + " %F\n");
        DesktopEntryCatalog catalog({}, {entries});
        applications = c.onPath ? &none : &catalog;
        environment["PATH"] = c.onPath ? program.parent_path().string() + ":" + empty.string() : empty.string();
        open();
        session->openProjectInEditor();
        ASSERT_TRUE(testing::waitUntil([&] { return fs::exists(into) && read(into).ends_with("\n"); }));
        EXPECT_EQ(read(into), project.string() + "\n");
        EXPECT_EQ(session->issue(), std::nullopt);
    }
}

} // namespace
} // namespace quorl
