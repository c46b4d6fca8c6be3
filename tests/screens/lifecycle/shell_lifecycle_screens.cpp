#include "app/model/app_model.h"
#include "app/project_manager.h"
#include "app/workspace_catalog.h"
#include "conversations/views/conversation_view.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/snapshot/lifecycle_overview_model.h"
#include "lifecycle/windows/project_manager/project_manager_dock.h"
#include "platform/views/scene_registry.h"
#include "record/setup/environment.h"
#include "screens/project_manager_sample.h"
#include "screens/scene_session.h"
#include "screens/screen_catalog.h"
#include "shell/project_window/workspace_view.h"
#include "support/run_task.h"
#include "support/views/canned_git_reads.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"
#include "workspace/terminal_session.h"

#include <QVBoxLayout>

namespace quorl::testing {

namespace {

// A project window over the fixture's record, its overview read before it
// is drawn, so the header's counts and the status bar's environments show.
class LifecycleWindowScene final : public QWidget {
public:
    explicit LifecycleWindowScene(ViewFixture &fixture)
        : host(fixture.clock, fixture.app.hub, LifecycleReading{nullptr, fixture.london, "/home/ann"})
    {
        setObjectName(QStringLiteral("lifecycleWindowScene"));
        // A still: the dock stands where it ends up rather than on its way.
        host.motion.set(true);
        git.onSnapshot = [](const std::string &project) {
            return ConversationGitSnapshot{"main", {{"src/Cart.tsx", " M"}}, project, ""};
        };
    }

    ~LifecycleWindowScene() override
    {
        if (terminal)
            terminal->stop();
        // The docked conversation's reads of the record end first.
        if (!view || !view->projectManagerDock() || !view->projectManagerDock()->conversationView())
            return;
        ConversationView *docked = view->projectManagerDock()->conversationView();
        waitUntil([docked] { return docked->lifecycleLoadsEnded() == docked->lifecycleLoads(); });
    }

    ConversationViewFixture host;
    SceneRegistry scenes;
    CannedGitReads git;
    WorkspaceView *view = nullptr;
    std::shared_ptr<TerminalSession> terminal;
};

AppModel &lifecycleSession(ViewFixture &fixture)
{
    AppModel &root = fixture.root();
    AppModel *opened = openSceneSession(root, fixture.projectRoot);
    return opened ? *opened : root;
}

// Stories, an epic and two environments, for the counts. Both appearances
// draw over one fixture: the second finds the first environment's index
// taken and the record already filled.
void fillRecord(ViewFixture &fixture)
{
    try {
        fixture.addEnvironment(1, EnvironmentMode::worktree, (fixture.projectRoot / "../shop-1").string(),
                               "story/cart");
    } catch (const QuorlError &) {
        return;
    }
    fixture.addEnvironment(2, EnvironmentMode::worktree, (fixture.projectRoot / "../shop-2").string(), "story/pay");
    for (const char *title : {"Pay with a saved card", "Show the basket total", "Undo a removed item"})
        fixture.addStory(title);
    fixture.addEpic("Checkout on phones");
}

LifecycleWindowScene *lifecycleWindow(ViewFixture &fixture, AppModel &model)
{
    auto *scene = new LifecycleWindowScene(fixture);
    auto *column = new QVBoxLayout(scene);
    column->setContentsMargins(0, 0, 0, 0);
    scene->view = new WorkspaceView(model, scene->host.services, scene->scenes, scene->git, fixture.london, scene);
    column->addWidget(scene->view);
    runTask(scene->view->lifecycle().load(model.record()));
    return scene;
}

// The session over the filled record, on its conversations with none
// chosen.
AppModel &conversationsOverRecord(ViewFixture &fixture)
{
    fillRecord(fixture);
    AppModel &model = lifecycleSession(fixture);
    model.setRecord(fixture.store);
    model.setSection(WorkspaceSection::conversations);
    model.setSelection(std::nullopt);
    return model;
}

QWidget *countsAndTerminal(ViewFixture &fixture)
{
    AppModel &model = conversationsOverRecord(fixture);
    TerminalSession::Environment environment{{"PATH", "/usr/bin:/bin"}, {"SHELL", "/bin/sh"}, {"HOME", "/tmp"}};
    auto terminal = model.newTerminalSession(fixture.projectRoot, environment,
                                             std::string("clear; printf '$ npm run dev\\r\\nready on "
                                                         "http://localhost:5173\\r\\n'; exec sleep 600"));
    waitUntil([&] { return terminal->replay().contains("5173"); });
    model.setTerminal(terminal);
    model.setShowTerminal(true);
    LifecycleWindowScene *scene = lifecycleWindow(fixture, model);
    scene->terminal = terminal;
    return scene;
}

QWidget *dockOverConversations(ViewFixture &fixture)
{
    AppModel &model = conversationsOverRecord(fixture);
    projectManagerConversation(fixture);
    model.projectManager().setOpen(true);
    return lifecycleWindow(fixture, model);
}

QWidget *recordIssue(ViewFixture &fixture)
{
    AppModel &model = lifecycleSession(fixture);
    model.setRecord(nullptr);
    model.setRecordIssue("The project's record could not be opened: database disk image is malformed.");
    model.setSection(WorkspaceSection::planning);
    return lifecycleWindow(fixture, model);
}

} // namespace

void addShellLifecycleScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("shell-lifecycle");
    const QSize window(1180, 820);
    catalog.add({area, QStringLiteral("counts-and-terminal"), window, countsAndTerminal});
    catalog.add({area, QStringLiteral("dock-over-conversations"), window, dockOverConversations});
    catalog.add({area, QStringLiteral("record-issue"), window, recordIssue});
}

} // namespace quorl::testing
