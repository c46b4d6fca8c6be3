#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "app/recent_projects.h"
#include "conversations/views/conversation_view.h"
#include "conversations/windows/conversations_section.h"
#include "core/files/file_access.h"
#include "governance/governance_store.h"
#include "platform/views/scene_registry.h"
#include "screens/scene_session.h"
#include "screens/screen_catalog.h"
#include "shell/menus/native_commands_view.h"
#include "shell/project_window/workspace_view.h"
#include "support/run_task.h"
#include "support/views/canned_git_reads.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"

#include <QFile>
#include <QVBoxLayout>

namespace quorl::testing {

namespace {

using namespace std::chrono_literals;

// A project window's content with what it points to: the services of its
// conversation views and the window registry.
class WorkspaceScene final : public QWidget {
public:
    explicit WorkspaceScene(ViewFixture &fixture)
        : host(fixture.clock, fixture.app.hub, LifecycleReading{nullptr, fixture.london, "/home/ann"})
    {
        setObjectName(QStringLiteral("workspaceScene"));
        // The help guide is there, as in the application: the status bar
        // offers its question mark.
        scenes.declare({QStringLiteral("app-guide"), QStringLiteral("Help"), SceneKind::singleWindow, QSize(), QSize(),
                        SceneStyle::hiddenTitleBar, {}});
        git.onSnapshot = [](const std::string &project) {
            return ConversationGitSnapshot{"main", {{"src/Cart.tsx", " M"}, {"src/Pay.tsx", " M"}}, project, ""};
        };
    }

    ~WorkspaceScene() override
    {
        // The shown conversation's reads of the record end first.
        if (!view || !view->conversations() || !view->conversations()->conversationView())
            return;
        ConversationView *shown = view->conversations()->conversationView();
        waitUntil([shown] { return shown->lifecycleLoadsEnded() == shown->lifecycleLoads(); });
    }

    ConversationViewFixture host;
    SceneRegistry scenes;
    // Two files changed, as git would tell of the project.
    CannedGitReads git;
    WorkspaceView *view = nullptr;
};

AppModel &session(ViewFixture &fixture)
{
    AppModel &root = fixture.root();
    AppModel *opened = openSceneSession(root, fixture.projectRoot);
    return opened ? *opened : root;
}

std::shared_ptr<ConversationRuntime> listed(ViewFixture &fixture, const std::string &title,
                                            std::chrono::minutes age, const std::vector<TranscriptEntry> &entries)
{
    Conversation record = Conversation::create(Provider::claude, fixture.projectRoot.string(), fixture.now - age);
    record.title = title;
    auto runtime = std::make_shared<ConversationRuntime>(record, fixture.clock);
    for (const TranscriptEntry &entry : entries)
        runtime->put(entry);
    return runtime;
}

QWidget *workspace(ViewFixture &fixture, const std::function<void(ViewFixture &, AppModel &)> &prepare)
{
    auto *scene = new WorkspaceScene(fixture);
    AppModel &model = session(fixture);
    // The session's opening refresh reads the project's settings on a worker
    // and writes its knowledge into the project; it ends before the scene
    // changes those files, so it never reads them half written.
    waitUntil([&model] { return !model.projectSetupTask.isActive(); });
    prepare(fixture, model);
    fixture.clock.advance(ConversationRuntime::publicationDelay);
    auto *column = new QVBoxLayout(scene);
    column->setContentsMargins(0, 0, 0, 0);
    scene->view = new WorkspaceView(model, scene->host.services, scene->scenes, scene->git, fixture.london, scene);
    column->addWidget(scene->view);
    return scene;
}

void conversationsWithBanners(ViewFixture &fixture, AppModel &model)
{
    std::filesystem::create_directories(fixture.projectRoot / ".quorl");
    QFile settings(QString::fromStdString((fixture.projectRoot / ".quorl" / "project.json").string()));
    if (settings.open(QIODevice::WriteOnly | QIODevice::Truncate))
        settings.write(R"({"nativePreviewGallery": true, "nativeLifecycleTrial": true})");
    RuntimeList list{
        listed(fixture, "Move the pay button up", 12min,
               {ViewFixture::entry("you-1", "You", "The pay button is hard to find on a phone. Can you move it up?"),
                ViewFixture::entry("reply-1", "Assistant",
                                   "I moved **Pay now** above the basket summary and kept it in view while the list "
                                   "scrolls. The change is in `CheckoutPage.tsx`; the tests pass.")}),
        listed(fixture, "Plan the next epic", 3h, {}),
        listed(fixture, "Why does the price round down?", 26h, {}),
    };
    list[1]->setTurnID("turn");
    fixture.root().shared().setConversations(list);
    model.setSection(WorkspaceSection::conversations);
    model.setSelection(list[0]->id());
    model.setIssue("The conversation list could not be saved: the disk is full.");
}

void emptyConversations(ViewFixture &fixture, AppModel &model)
{
    std::filesystem::remove(fixture.projectRoot / ".quorl" / "project.json");
    fixture.root().shared().setConversations({});
    model.setSection(WorkspaceSection::conversations);
    model.setSelection(std::nullopt);
}

// Two patterns and a principle in the project, so the header's tabs count
// the catalog's documents; the status bar shows every item it has.
void headerWithPatterns(ViewFixture &fixture, AppModel &model)
{
    emptyConversations(fixture, model);
    const auto write = [&](GovernanceKind kind, const std::string &file, const std::string &name) {
        writeFileAtomically(GovernanceStore(fixture.projectRoot, kind).directory() / file,
                            "---\nname: " + name + "\n---\n" + name + " in a few lines.\n");
    };
    write(GovernanceKind::patterns, "logging.md", "Logging");
    write(GovernanceKind::patterns, "errors.md", "Errors");
    write(GovernanceKind::principles, "money.md", "Money is whole cents");
}

// The same in a blue project, whose header and status bar are that colour,
// as is the focus ring the walk draws on the header's first tab.
void headerInProjectColour(ViewFixture &fixture, AppModel &model)
{
    headerWithPatterns(fixture, model);
    AppModel &root = fixture.root();
    RecentProject coloured(fixture.projectRoot.string());
    coloured.name = model.projectName();
    coloured.colorHex = "#2563eb";
    coloured.available = true;
    testing::replaceRecentProjects(root, {coloured});
}

// The Slash Commands window over the selected conversation: with the
// commands Claude advertised, or with none yet.
QWidget *slashCommands(ViewFixture &fixture, bool advertised)
{
    AppModel &model = session(fixture);
    auto runtime = listed(fixture, "Move the pay button up", 12min, {});
    if (advertised)
        runtime->setCommands({JSONValue::makeObject({{"name", "review"},
                                                     {"description", "Review the uncommitted changes"}}),
                              JSONValue::makeObject({{"name", "compact"},
                                                     {"description", "Summarise the conversation so far to free "
                                                                     "room in the context"}}),
                              JSONValue::makeObject({{"command", "init"}}),
                              JSONValue::makeObject({{"description", "A command without a name"}})});
    fixture.root().shared().setConversations({runtime});
    model.setSelection(runtime->id());
    fixture.clock.advance(ConversationRuntime::publicationDelay);
    return new NativeCommandsView(model);
}

} // namespace

void addWorkspaceScreens(ScreenCatalog &catalog)
{
    catalog.add({QStringLiteral("shell"), QStringLiteral("project-window-conversations"), QSize(1180, 820),
                 [](ViewFixture &fixture) { return workspace(fixture, conversationsWithBanners); }});
    catalog.add({QStringLiteral("shell"), QStringLiteral("project-window-empty"), QSize(1180, 820),
                 [](ViewFixture &fixture) { return workspace(fixture, emptyConversations); }});
    // The window's own minimum: everything, the status bar too, still fits.
    catalog.add({QStringLiteral("shell"), QStringLiteral("project-window-minimum"), QSize(1100, 650),
                 [](ViewFixture &fixture) { return workspace(fixture, conversationsWithBanners); }});
    catalog.add({QStringLiteral("workspace"), QStringLiteral("header-and-status-bar"), QSize(1180, 650),
                 [](ViewFixture &fixture) { return workspace(fixture, headerWithPatterns); }});
    catalog.add({QStringLiteral("workspace"), QStringLiteral("header-in-project-colour"), QSize(1180, 650),
                 [](ViewFixture &fixture) { return workspace(fixture, headerInProjectColour); }});
    catalog.add({QStringLiteral("workspace"), QStringLiteral("slash-commands"), QSize(640, 480),
                 [](ViewFixture &fixture) { return slashCommands(fixture, true); }});
    catalog.add({QStringLiteral("workspace"), QStringLiteral("slash-commands-empty"), QSize(640, 480),
                 [](ViewFixture &fixture) { return slashCommands(fixture, false); }});
}

} // namespace quorl::testing
