#include "app/app_model_fixture.h"
#include "app/conversations/conversation_commands.h"
#include "app/conversations/conversation_runtime.h"
#include "app/governance_editor_commands.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "platform/views/focused_values.h"
#include "shell/documents/native_document.h"
#include "shell/menus/quorl_commands.h"
#include "shell/menus/quorl_menu_bars.h"
#include "shell/settings/update_controller.h"
#include "support/manual_clock.h"
#include "support/run_task.h"
#include "support/user_input.h"
#include "support/wait_until.h"
#include "workspace/terminal_session.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QThreadPool>
#include <QVBoxLayout>

#include <algorithm>
#include <fstream>
#include <set>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

const CommandMenu *menuNamed(const std::vector<CommandMenu> &menus, const QString &title)
{
    for (const CommandMenu &menu : menus)
        if (menu.title == title)
            return &menu;
    return nullptr;
}

const CommandItem *itemNamed(const std::vector<CommandItem> &items, const QString &title)
{
    for (const CommandItem &item : items) {
        if (item.title == title)
            return &item;
        if (item.kind == CommandItem::Kind::submenu)
            if (const CommandItem *inner = itemNamed(item.items, title))
                return inner;
    }
    return nullptr;
}

const CommandItem *itemNamed(const std::vector<CommandMenu> &menus, const QString &title)
{
    for (const CommandMenu &menu : menus)
        if (const CommandItem *item = itemNamed(menu.items, title))
            return item;
    return nullptr;
}

std::vector<std::string> titlesOf(const std::vector<CommandItem> &items)
{
    std::vector<std::string> titles;
    for (const CommandItem &item : items)
        titles.push_back(item.kind == CommandItem::Kind::separator ? std::string("—") : item.title.toStdString());
    return titles;
}

void collectShortcuts(const std::vector<CommandItem> &items, std::vector<std::pair<QString, QKeySequence>> &into)
{
    for (const CommandItem &item : items) {
        if (!item.shortcut.isEmpty())
            into.emplace_back(item.title, item.shortcut);
        collectShortcuts(item.items, into);
    }
}

// The commands over a real root model on a temporary state folder, with
// one project open in a session of its own, and hooks that record what
// they were asked.
class QuorlCommandsTest : public ::testing::Test, protected testing::AppModelFixture {
protected:
    QuorlCommandsTest()
    {
        root = makeRoot(false);
        projectA = makeProject("project-a");
        sessionA = root->openSession(projectA);
        hooks.about = [this] { asked.push_back("about"); };
        hooks.quit = [this] { asked.push_back("quit"); };
        hooks.openScene = [this](const QString &scene) { asked.push_back("open " + scene.toStdString()); };
        hooks.openDocument = [this](const std::optional<fs::path> &folder) {
            asked.push_back("document " + (folder ? folder->string() : std::string("none")));
        };
        commands = std::make_unique<QuorlCommands>(*root, hooks);
    }

    ~QuorlCommandsTest() override
    {
        commands.reset();
        root->shutdown();
        settle();
        QThreadPool::globalInstance()->waitForDone();
        settle();
    }

    static void settle()
    {
        for (int turn = 0; turn < 6; ++turn)
            QCoreApplication::processEvents();
    }

    void choose(const QString &title)
    {
        shown = commands->menus();
        const CommandItem *item = itemNamed(shown, title);
        ASSERT_NE(item, nullptr) << title.toStdString();
        item->action();
    }

    bool enabled(const QString &title)
    {
        shown = commands->menus();
        const CommandItem *item = itemNamed(shown, title);
        EXPECT_NE(item, nullptr) << title.toStdString();
        return item && item->enabled;
    }

    std::unique_ptr<AppModel> root;
    fs::path projectA;
    AppModel *sessionA = nullptr;
    CommandHooks hooks;
    std::vector<std::string> asked;
    std::unique_ptr<QuorlCommands> commands;
    std::vector<CommandMenu> shown;
};

TEST_F(QuorlCommandsTest, ProjectItemsActOnTheFrontWindowsSessionElseOnTheRoot)
{
    struct Case {
        const char *name;
        bool publishesSession;
        bool expectEnabled;
    };
    for (const Case &each : std::initializer_list<Case>{
             {"a window of project A in front", true, true},
             {"a window that publishes no session", false, false},
         }) {
        SCOPED_TRACE(each.name);
        QWidget window;
        auto *content = new QWidget(&window);
        if (each.publishesSession)
            publishFocusedValues(content, {nullptr, nullptr, nullptr, sessionA, nullptr});
        commands->setFocus(QuorlMenuBars::focusOf(&window));
        AppModel *expected = each.publishesSession ? sessionA : root.get();
        EXPECT_EQ(&commands->target(), expected);
        for (const char *title : {"Open Project Folder", "New Conversation", "Home", "Principles"})
            EXPECT_EQ(enabled(QString::fromUtf8(title)), each.expectEnabled) << title;
        for (const char *title : {"New Window", "Open Project…", "Create Project…", "Recent Projects…", "Reload",
                                  "Force Reload",
                                  "Open Terminal", "Open Shared View", "Stop Terminal"})
            EXPECT_TRUE(enabled(QString::fromUtf8(title))) << title;

        choose(QStringLiteral("Open Document…"));
        EXPECT_EQ(asked.back(), each.publishesSession ? "document " + projectA.string() : "document none");
        const int revision = expected->workspaceRevision();
        choose(QStringLiteral("Force Reload"));
        EXPECT_EQ(expected->workspaceRevision(), revision + 1);
        choose(QStringLiteral("Reload"));
        EXPECT_EQ(expected->workspaceRevision(), revision + 2);
        choose(QStringLiteral("Open Terminal"));
        EXPECT_EQ(bool(expected->terminal()), each.publishesSession);
        EXPECT_FALSE(root->terminal());
    }
    EXPECT_EQ(itemNamed(commands->menus(), QStringLiteral("Force Reload"))->toolTip,
              QStringLiteral("Reload the current native view; there is no renderer cache"));
}

TEST_F(QuorlCommandsTest, ProjectPanelToggleFollowsTheRootsSettingWhateverWindowIsInFront)
{
    CommandFocus front;
    front.projectSession = sessionA;
    commands->setFocus(std::move(front));
    const fs::path settingsFile = state / "settings.json";
    struct Step {
        bool checkedBefore;
        bool shownAfter;
    };
    for (const Step &step : {Step{false, true}, Step{true, false}, Step{false, true}}) {
        shown = commands->menus();
        const CommandItem *item = itemNamed(shown, QStringLiteral("Project Panel"));
        ASSERT_NE(item, nullptr);
        EXPECT_TRUE(item->enabled);
        EXPECT_EQ(item->checked, std::optional<bool>(step.checkedBefore));
        item->action();
        EXPECT_EQ(root->shared().settings().showProjectPanel, step.shownAfter);
        std::string saved = read(settingsFile);
        std::erase_if(saved, [](char c) { return std::isspace((unsigned char)c); });
        EXPECT_NE(saved.find(std::string("\"showProjectPanel\":") + (step.shownAfter ? "true" : "false")),
                  std::string::npos)
            << saved;
    }
    // The Window menu carries it, after the windows.
    shown = commands->menus();
    const CommandMenu *window = menuNamed(shown, QStringLiteral("Window"));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->items.back().title, QStringLiteral("Project Panel"));
}

TEST_F(QuorlCommandsTest, OpenProjectGoesToTheRootWhateverWindowIsInFront)
{
    // Made again, now with a folder chooser: without the shell's window
    // hook a session asked to open a folder would switch its own project.
    commands.reset();
    root.reset();
    const fs::path projectB = makeProject("project-b");
    chooseFolder = [projectB] { return std::optional<fs::path>(projectB); };
    root = makeRoot(false);
    sessionA = root->openSession(projectA);
    commands = std::make_unique<QuorlCommands>(*root, hooks);
    commands->setFocus({sessionA, nullptr, {}, nullptr, std::nullopt, {}, {}, {}, {}, {}, {}});
    ASSERT_EQ(&commands->target(), sessionA);
    choose(QStringLiteral("Open Project…"));
    EXPECT_EQ(sessionA->project(), std::optional<fs::path>(projectA));
    ASSERT_TRUE(root->project());
    EXPECT_EQ(fs::path(*root->project()).filename(), "project-b");

    // Creating goes to the root as well, and opens the new project there.
    const fs::path fresh = makeFolder("project-c");
    std::vector<std::string> titles;
    chooseNewProjectFolder = [&](const NewProjectFolderRequest &request) {
        titles.push_back(request.title);
        return std::optional<fs::path>(fresh);
    };
    commands.reset();
    root.reset();
    root = makeRoot(false);
    sessionA = root->openSession(projectA);
    commands = std::make_unique<QuorlCommands>(*root, hooks);
    commands->setFocus({sessionA, nullptr, {}, nullptr, std::nullopt, {}, {}, {}, {}, {}, {}});
    choose(QStringLiteral("Create Project…"));
    ASSERT_TRUE(testing::waitUntil([&] { return root->session(fresh) != nullptr; }));
    EXPECT_EQ(titles, std::vector<std::string>{"Create Project"});
    EXPECT_TRUE(root->session(fresh)->pendingProjectSheet());
    EXPECT_EQ(sessionA->project(), std::optional<fs::path>(projectA));
    testing::runTask(root->session(fresh)->refreshProjectSetup());
}

TEST_F(QuorlCommandsTest, SaveGoesThroughTheEditorInFrontElseThePlainDocument)
{
    struct Case {
        const char *name;
        std::optional<bool> editorCanSave;
        bool document;
        bool save, saveAs, revert;
        const char *saved;
    };
    for (const Case &each : std::initializer_list<Case>{
             {"an editor with an unsaved change", true, true, true, false, false, "editor"},
             {"an editor with nothing to save", false, true, false, false, false, ""},
             {"a plain document", std::nullopt, true, true, true, true, "document"},
             {"nothing that saves", std::nullopt, false, false, false, false, ""},
         }) {
        SCOPED_TRACE(each.name);
        std::vector<std::string> done;
        CommandFocus focus;
        if (each.editorCanSave) {
            auto editor = std::make_shared<GovernanceEditorCommands>();
            editor->canSave = *each.editorCanSave;
            editor->save = [&done] { done.push_back("editor"); };
            focus.governanceEditor = editor;
        }
        if (each.document)
            focus.document = CommandFocus::Document{[&done] { done.push_back("document"); },
                                                    [&done] { done.push_back("save as"); },
                                                    [&done] { done.push_back("revert"); }};
        commands->setFocus(std::move(focus));
        EXPECT_EQ(enabled(QStringLiteral("Save")), each.save);
        EXPECT_EQ(enabled(QStringLiteral("Save As…")), each.saveAs);
        EXPECT_EQ(enabled(QStringLiteral("Revert to Saved…")), each.revert);
        // Shortcuts of disabled items are not live, but an action run
        // anyway still follows the rule.
        choose(QStringLiteral("Save"));
        const std::vector<std::string> saved =
            std::string(each.saved).empty() ? std::vector<std::string>{} : std::vector<std::string>{each.saved};
        EXPECT_EQ(done, saved);
        done.clear();
        choose(QStringLiteral("Save As…"));
        choose(QStringLiteral("Revert to Saved…"));
        const std::vector<std::string> others =
            each.saveAs ? std::vector<std::string>{"save as", "revert"} : std::vector<std::string>{};
        EXPECT_EQ(done, others);
    }
}

TEST_F(QuorlCommandsTest, SectionShortcutsAreTheNineTabbedSectionsOnCtrlAndADigit)
{
    const std::vector<std::pair<std::string, WorkspaceSection>> expected{
        {"Home", WorkspaceSection::home},         {"Planning", WorkspaceSection::planning},
        {"Stories", WorkspaceSection::stories},   {"Epics", WorkspaceSection::epics},
        {"Releases", WorkspaceSection::releases}, {"Tests", WorkspaceSection::tests},
        {"Surfaces", WorkspaceSection::surfaces}, {"Patterns", WorkspaceSection::patterns},
        {"Principles", WorkspaceSection::principles},
    };
    const std::vector<CommandItem> withProject = SectionShortcuts::items(*sessionA);
    const std::vector<CommandItem> withoutProject = SectionShortcuts::items(*root);
    ASSERT_EQ(withProject.size(), expected.size());
    ASSERT_EQ(withoutProject.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        const auto &[title, section] = expected[index];
        SCOPED_TRACE(title);
        EXPECT_EQ(withProject[index].title.toStdString(), title);
        EXPECT_EQ(withProject[index].shortcut, QKeySequence(QStringLiteral("Ctrl+%1").arg(index + 1)));
        EXPECT_TRUE(withProject[index].enabled);
        EXPECT_FALSE(withoutProject[index].enabled);
        withProject[index].action();
        EXPECT_EQ(sessionA->section(), section);
    }
    // The View menu starts with them, and the sections without a tab follow.
    commands->setFocus({sessionA, nullptr, {}, nullptr, std::nullopt, {}, {}, {}, {}, {}, {}});
    const auto menus = commands->menus();
    const CommandMenu *view = menuNamed(menus, QStringLiteral("View"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(titlesOf(view->items),
              (std::vector<std::string>{"Home", "Planning", "Stories", "Epics", "Releases", "Tests", "Surfaces", "Patterns",
                                    "Principles", "—", "Coverage", "Search", "Conversations", "Git", "Services", "—",
                                    "Project Manager", "—", "Reload", "Force Reload"}));
}

TEST_F(QuorlCommandsTest, EverySectionWithoutATabIsOneChordAway)
{
    struct Case {
        const char *title;
        const char *keys;
        WorkspaceSection section;
    };
    const std::vector<Case> expected{
        {"Coverage", "Ctrl+Shift+M", WorkspaceSection::coverage},
        {"Search", "Ctrl+Shift+F", WorkspaceSection::search},
        {"Conversations", "Ctrl+Shift+L", WorkspaceSection::conversations},
        {"Git", "Ctrl+Shift+G", WorkspaceSection::git},
        {"Services", "Ctrl+Shift+E", WorkspaceSection::processes},
    };
    const std::vector<CommandItem> withProject = SectionShortcuts::untabbedItems(*sessionA);
    const std::vector<CommandItem> withoutProject = SectionShortcuts::untabbedItems(*root);
    ASSERT_EQ(withProject.size(), expected.size());
    ASSERT_EQ(withoutProject.size(), expected.size());
    for (std::size_t index = 0; index < expected.size(); ++index) {
        const Case &each = expected[index];
        SCOPED_TRACE(each.title);
        EXPECT_EQ(withProject[index].title.toStdString(), each.title);
        EXPECT_EQ(withProject[index].shortcut, QKeySequence(QString::fromLatin1(each.keys)));
        EXPECT_TRUE(withProject[index].enabled);
        EXPECT_FALSE(withoutProject[index].enabled);
        withProject[index].action();
        EXPECT_EQ(sessionA->section(), each.section);
    }
}

TEST_F(QuorlCommandsTest, ConversationMenuShowsDisabledStandInsWithoutAFocusedConversation)
{
    const auto menus = commands->menus();
    const CommandMenu *menu = menuNamed(menus, QStringLiteral("Conversation"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(titlesOf(menu->items), (std::vector<std::string>{"New Conversation", "New Codex Conversation",
                                                           "Find in Conversation…", "—", "Send", "Stop",
                                                           "Reconnect and Reload"}));
    for (const char *title : {"Find in Conversation…", "Send", "Stop", "Reconnect and Reload"})
        EXPECT_FALSE(enabled(QString::fromUtf8(title))) << title;
    EXPECT_EQ(itemNamed(commands->menus(), QStringLiteral("Send"))->shortcut, QKeySequence(QStringLiteral("Ctrl+Return")));
    EXPECT_EQ(itemNamed(commands->menus(), QStringLiteral("Stop"))->shortcut, QKeySequence(QStringLiteral("Ctrl+.")));

    // A focused conversation brings its own items, and a focused transcript
    // its find.
    auto runtime = listConversation(*sessionA, "Checkout flow", projectA.string());
    auto conversation = std::make_shared<ConversationCommands>();
    conversation->model = sessionA;
    conversation->runtime = runtime;
    int found = 0;
    commands->setFocus({sessionA, conversation, [&found] { ++found; }, nullptr, std::nullopt, {}, {}, {}, {}, {}, {}});
    EXPECT_EQ(enabled(QStringLiteral("Send")), conversation->canSend());
    EXPECT_EQ(enabled(QStringLiteral("Reconnect and Reload")), conversation->canReload());
    EXPECT_TRUE(enabled(QStringLiteral("Find in Conversation…")));
    choose(QStringLiteral("Find in Conversation…"));
    EXPECT_EQ(found, 1);
}

// The person's new conversation runs on the agent its item names, and the
// session keeps the choice; one after the other, each item makes its own.
TEST_F(QuorlCommandsTest, EachNewConversationItemStartsOnTheAgentItNames)
{
    commands->setFocus({sessionA, nullptr, {}, nullptr, std::nullopt, {}, {}, {}, {}, {}, {}});
    const struct {
        const char *item;
        Provider provider;
    } cases[] = {
        {"New Codex Conversation", Provider::codex},
        {"New Conversation", Provider::claude},
        {"New Codex Conversation", Provider::codex},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.item);
        ASSERT_TRUE(enabled(QString::fromUtf8(each.item)));
        choose(QString::fromUtf8(each.item));
        const std::shared_ptr<ConversationRuntime> made = sessionA->selected();
        ASSERT_TRUE(made);
        EXPECT_EQ(made, root->shared().conversations().front());
        EXPECT_EQ(made->record().provider, each.provider);
        EXPECT_EQ(made->record().role, ConversationRole::adhoc);
        EXPECT_EQ(sessionA->provider, each.provider);
    }
    settle();
}

TEST_F(QuorlCommandsTest, NoTwoItemsShareASequenceAndNoneIsTheDesktops)
{
    // Everything that can be in the menus at once: a project, a focused
    // conversation and text, a document, open windows and code runs.
    auto runtime = listConversation(*sessionA, "Checkout flow", projectA.string());
    auto conversation = std::make_shared<ConversationCommands>();
    conversation->model = sessionA;
    conversation->runtime = runtime;
    auto run = root->newTerminalSession(projectA, environment, std::string("true"));
    root->shared().setCodeRunSessions({run});
    CommandFocus focus{sessionA, conversation, [] {}, nullptr, CommandFocus::Document{[] {}, [] {}, [] {}},
                       [](TextEditAction) { return true; }, [](TextEditAction) {}, [] {},
                       {{QStringLiteral("Quorl"), true, [] {}}}, [] {}, [] {}};
    commands->setFocus(std::move(focus));
    std::vector<std::pair<QString, QKeySequence>> shortcuts;
    for (const CommandMenu &menu : commands->menus())
        collectShortcuts(menu.items, shortcuts);
    std::map<std::string, std::string> byKeys;
    for (const auto &[title, sequence] : shortcuts) {
        const std::string text = sequence.toString(QKeySequence::PortableText).toStdString();
        EXPECT_FALSE(QuorlCommands::isDesktopReserved(sequence)) << title.toStdString() << " " << text;
        const auto [kept, fresh] = byKeys.emplace(text, title.toStdString());
        EXPECT_TRUE(fresh) << text << " is both " << kept->second << " and " << title.toStdString();
    }
    const std::map<std::string, std::string> expected{
        {"Ctrl+Q", "Quit Quorl"},          {"Ctrl+N", "New Window"},           {"Ctrl+O", "Open Project…"},
        {"Ctrl+Shift+N", "Create Project…"}, {"Ctrl+Alt+O", "Recent Projects…"}, {"Ctrl+Shift+O", "Open Project Folder"},
        {"Ctrl+Shift+D", "Open Document…"}, {"Ctrl+S", "Save"},                 {"Ctrl+Shift+S", "Save As…"},
        {"Ctrl+Z", "Undo"},                 {"Ctrl+Shift+Z", "Redo"},           {"Ctrl+X", "Cut"},
        {"Ctrl+C", "Copy"},                 {"Ctrl+V", "Paste"},                {"Ctrl+A", "Select All"},
        {"Ctrl+R", "Reload"},               {"Ctrl+Shift+R", "Force Reload"},   {"Ctrl+Alt+N", "New Conversation"},
        {"Ctrl+Alt+Shift+N", "New Codex Conversation"},
        {"Ctrl+F", "Find in Conversation…"}, {"Ctrl+Return", "Send"},           {"Ctrl+.", "Stop"},
        {"Ctrl+Shift+T", "Open Terminal"},  {"Ctrl+M", "Minimise"},         {"Ctrl+D", "Dictate"},
        {"Ctrl+Alt+Shift+P", "Project Panel"}, {"Ctrl+W", "Close Window"}, {"Ctrl+Shift+M", "Coverage"},
        {"Ctrl+Shift+F", "Search"},         {"Ctrl+Shift+L", "Conversations"}, {"Ctrl+Shift+G", "Git"},
        {"Ctrl+Shift+E", "Services"},
    };
    for (const auto &[keys, title] : expected)
        EXPECT_EQ(byKeys[keys], title) << keys;

    struct Reserved {
        const char *keys;
        bool reserved;
    };
    for (const Reserved &each : std::initializer_list<Reserved>{
             {"Ctrl+Alt+Del", true},   {"Ctrl+Alt+T", true},   {"Ctrl+Alt+L", true},     {"Ctrl+Alt+Left", true},
             {"Ctrl+Alt+Down", true},  {"Ctrl+Alt+F2", true},  {"Ctrl+Alt+Shift+Up", true}, {"Ctrl+Alt+N", false},
             {"Ctrl+Shift+T", false},  {"Ctrl+L", false},      {"Alt+Left", false},      {"Ctrl+Alt+Shift+T", false},
         })
        EXPECT_EQ(QuorlCommands::isDesktopReserved(QKeySequence(QString::fromLatin1(each.keys))), each.reserved)
            << each.keys;
}

TEST_F(QuorlCommandsTest, ItemsOfFeaturesNotHereAreAbsentAndEmptyMenusAreNotShown)
{
    const std::vector<CommandMenu> menus = commands->menus();
    std::vector<std::string> titles;
    for (const CommandMenu &menu : menus)
        titles.push_back(menu.title.toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"File", "Edit", "View", "Conversation", "Terminal", "Window", "Help"}));
    for (const char *title : {"Settings…", "Check for Updates…", "Migration Assistant…", "Guide",
                              "Slash Commands", "Send Feedback…",
                              "Project Manager Window"})
        EXPECT_EQ(itemNamed(menus, QString::fromUtf8(title)), nullptr) << title;
    // Dictation needs a conversation's composer in front.
    ASSERT_NE(itemNamed(menus, QStringLiteral("Dictate")), nullptr);
    EXPECT_FALSE(itemNamed(menus, QStringLiteral("Dictate"))->enabled);
    int dictated = 0;
    CommandFocus composing;
    composing.dictate = [&dictated] { ++dictated; };
    commands->setFocus(std::move(composing));
    const std::vector<CommandMenu> withComposer = commands->menus();
    const CommandItem *dictate = itemNamed(withComposer, QStringLiteral("Dictate"));
    ASSERT_NE(dictate, nullptr);
    EXPECT_TRUE(dictate->enabled);
    EXPECT_EQ(dictate->shortcut, QKeySequence(Qt::CTRL | Qt::Key_D));
    dictate->action();
    EXPECT_EQ(dictated, 1);
    commands->setFocus({});
    // A Linux bar: Quit ends File, About is Help's.
    EXPECT_EQ(titlesOf(menuNamed(menus, QStringLiteral("Help"))->items), (std::vector<std::string>{"About Quorl"}));
    EXPECT_EQ(titlesOf(menuNamed(menus, QStringLiteral("File"))->items),
              (std::vector<std::string>{"New Window", "—", "Open Project…", "Create Project…", "Recent Projects…", "—",
                                        "Open Project Folder",
                                    "—", "Open Document…", "—", "Save", "Save As…", "Revert to Saved…", "—",
                                    "Quit Quorl"}));
    // No separator leads, ends or doubles, whatever the menus leave out.
    for (const CommandMenu &menu : menus) {
        ASSERT_FALSE(menu.items.empty());
        EXPECT_NE(menu.items.front().kind, CommandItem::Kind::separator) << menu.title.toStdString();
        EXPECT_NE(menu.items.back().kind, CommandItem::Kind::separator) << menu.title.toStdString();
        for (std::size_t index = 1; index < menu.items.size(); ++index)
            EXPECT_FALSE(menu.items[index].kind == CommandItem::Kind::separator
                         && menu.items[index - 1].kind == CommandItem::Kind::separator)
                << menu.title.toStdString();
    }
    choose(QStringLiteral("New Window"));
    choose(QStringLiteral("Recent Projects…"));
    choose(QStringLiteral("Quit Quorl"));
    EXPECT_EQ(asked, (std::vector<std::string>{"open workspace", "open workspace", "quit"}));
}

// With the settings window and the update checker, Settings ends Edit on
// Ctrl+, and the update item follows About, its title and state after the
// checker's status.
TEST_F(QuorlCommandsTest, SettingsEndsEditAndTheUpdateItemFollowsAbout)
{
    testing::ManualClock clock;
    UpdateController updates(std::make_unique<UnavailableSoftwareUpdater>(), clock, "updates.example.org");
    CommandHooks withSettings = hooks;
    withSettings.openSettings = [this] { asked.push_back("settings"); };
    withSettings.updates = &updates;
    commands = std::make_unique<QuorlCommands>(*root, withSettings);
    std::vector<CommandMenu> menus = commands->menus();
    const std::vector<CommandItem> &edit = menuNamed(menus, QStringLiteral("Edit"))->items;
    EXPECT_EQ(edit.back().title, QStringLiteral("Settings…"));
    EXPECT_EQ(edit.back().shortcut, QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_TRUE(edit.back().enabled);
    EXPECT_FALSE(QuorlCommands::isDesktopReserved(edit.back().shortcut));
    std::vector<std::pair<QString, QKeySequence>> shortcuts;
    for (const CommandMenu &menu : menus)
        collectShortcuts(menu.items, shortcuts);
    for (const auto &[title, sequence] : shortcuts)
        if (title != QStringLiteral("Settings…")) {
            EXPECT_NE(sequence, edit.back().shortcut) << title.toStdString();
        }
    choose(QStringLiteral("Settings…"));
    EXPECT_EQ(asked, (std::vector<std::string>{"settings"}));

    struct Case {
        std::function<void()> arrange;
        const char *title;
        bool enabled;
    };
    const std::vector<Case> cases{
        {[] {}, "Check for Updates…", true},
        {[&] { updates.mayPerformUpdateCheck(); }, "Check for Updates…", false},
        {[&] { updates.willDownloadUpdate("2.1"); }, "Check for Updates…", false},
        {[&] { updates.didFailToDownloadUpdate("2.1", {"NSURLErrorDomain", 1, "Offline."}); }, "Check for Updates…", true},
        {[&] { updates.willInstallUpdateOnQuit("2.1", [] {}); }, "Relaunch to Update…", true},
        {[&] { updates.start({}); }, "Check for Updates…", false},
    };
    for (const Case &c : cases) {
        c.arrange();
        menus = commands->menus();
        EXPECT_EQ(titlesOf(menuNamed(menus, QStringLiteral("Help"))->items),
                  (std::vector<std::string>{"About Quorl", c.title}))
            << updates.status().label();
        EXPECT_EQ(itemNamed(menus, QString::fromUtf8(c.title))->enabled, c.enabled) << updates.status().label();
    }
}

// The editor's item is there only where the editor can be started.
TEST_F(QuorlCommandsTest, HelpOpensTheWindowsTheApplicationHasAboveAbout)
{
    struct HelpCase {
        std::vector<std::string> scenes;
        std::vector<std::string> items;
    };
    const std::vector<HelpCase> cases{
        {{"app-guide", "app-commands", "app-feedback"},
         {"Guide", "Slash Commands", "—", "Send Feedback…", "—", "About Quorl"}},
        {{"app-commands"}, {"Slash Commands", "—", "About Quorl"}},
        {{}, {"About Quorl"}},
    };
    for (const HelpCase &entry : cases) {
        CommandHooks declared = hooks;
        declared.hasScene = [scenes = entry.scenes](const QString &id) {
            return std::find(scenes.begin(), scenes.end(), id.toStdString()) != scenes.end();
        };
        commands = std::make_unique<QuorlCommands>(*root, declared);
        const std::vector<CommandMenu> menus = commands->menus();
        const CommandMenu *help = menuNamed(menus, QStringLiteral("Help"));
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(titlesOf(help->items), entry.items);
        asked.clear();
        for (const CommandItem &item : help->items) {
            if (item.kind != CommandItem::Kind::action || item.title == QStringLiteral("About Quorl"))
                continue;
            EXPECT_TRUE(item.enabled) << item.title.toStdString();
            EXPECT_TRUE(item.shortcut.isEmpty()) << item.title.toStdString();
            item.action();
        }
        std::vector<std::string> opened;
        for (const std::string &scene : entry.scenes)
            opened.push_back("open " + scene);
        EXPECT_EQ(asked, opened);
    }
}

TEST_F(QuorlCommandsTest, OpenInVSCodeIsOfferedOnlyWhenItIsInstalled)
{
    EXPECT_EQ(itemNamed(commands->menus(), QStringLiteral("Open in VS Code")), nullptr);
    const fs::path bin = home / "bin";
    fs::create_directories(bin);
    write(bin / "code", "#!/bin/sh\nexit 0\n");
    fs::permissions(bin / "code", fs::perms::owner_all);
    commands.reset();
    root->shutdown();
    environment["PATH"] = bin.string();
    root = makeRoot(false);
    sessionA = root->openSession(projectA);
    commands = std::make_unique<QuorlCommands>(*root, hooks);
    commands->setFocus({sessionA, nullptr, {}, nullptr, std::nullopt, {}, {}, {}, {}, {}, {}});
    shown = commands->menus();
    const CommandItem *editor = itemNamed(shown, QStringLiteral("Open in VS Code"));
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->enabled);
}

TEST_F(QuorlCommandsTest, TerminalMenuEndsWithTheCodeRunsOfTheWholeApplication)
{
    commands->setFocus({sessionA, nullptr, {}, nullptr, std::nullopt, {}, {}, {}, {}, {}, {}});
    EXPECT_EQ(titlesOf(menuNamed(commands->menus(), QStringLiteral("Terminal"))->items),
              (std::vector<std::string>{"Open Terminal", "Open Shared View", "Stop Terminal"}));

    auto first = root->newTerminalSession(projectA, environment, std::string("true"));
    first->setTitle("npm test");
    auto second = root->newTerminalSession(projectA, environment, std::string("true"));
    second->setTitle("make lint");
    root->shared().setCodeRunSessions({first, second});
    bool announced = false;
    QObject::connect(commands.get(), &QuorlCommands::changed, [&announced] { announced = true; });
    settle();
    EXPECT_TRUE(announced);
    const auto menus = commands->menus();
    const CommandMenu *terminal = menuNamed(menus, QStringLiteral("Terminal"));
    EXPECT_EQ(titlesOf(terminal->items),
              (std::vector<std::string>{"Open Terminal", "Open Shared View", "Stop Terminal", "—", "Code runs"}));
    EXPECT_EQ(titlesOf(terminal->items.back().items), (std::vector<std::string>{"npm test", "make lint"}));

    terminal->items.back().items[1].action();
    ASSERT_EQ(root->shared().windows.size(), 1u);
    EXPECT_EQ(root->shared().windows.front()->session(), second);
    // Choosing it again brings that window forward instead of a second.
    terminal->items.back().items[1].action();
    EXPECT_EQ(root->shared().windows.size(), 1u);

    // Stop Terminal stops the terminal of the window in front: the session's
    // own once the pop-out has gone.
    root->closeCodeTerminal(second);
    choose(QStringLiteral("Open Terminal"));
    ASSERT_TRUE(sessionA->terminal());
    EXPECT_TRUE(sessionA->terminal()->running());
    choose(QStringLiteral("Open Shared View"));
    ASSERT_EQ(root->shared().windows.size(), 1u);
    EXPECT_EQ(root->shared().windows.front()->session(), sessionA->terminal());
}

// The bars in real windows under the offscreen platform.
class QuorlMenuBarsTest : public QuorlCommandsTest {
protected:
    // A window as the shell makes them: content in a layout.
    std::unique_ptr<QWidget> window(const QString &title, AppModel *session)
    {
        auto made = std::make_unique<QWidget>();
        made->setWindowTitle(title);
        auto *layout = new QVBoxLayout(made.get());
        auto *field = new QLineEdit(made.get());
        layout->addWidget(field);
        if (session)
            publishFocusedValues(field, {nullptr, nullptr, nullptr, session, nullptr});
        made->setMinimumSize(400, 300);
        made->resize(400, 300);
        return made;
    }

    static void activate(QWidget &shown)
    {
        shown.show();
        shown.activateWindow();
        QApplication::setActiveWindow(&shown);
        settle();
    }

    static QAction *action(QMenuBar *bar, const char *menu, const char *title)
    {
        if (!bar)
            return nullptr;
        for (QAction *top : bar->actions()) {
            if (QString(top->text()).remove(QLatin1Char('&')) != QString::fromUtf8(menu) || !top->menu())
                continue;
            for (QAction *each : top->menu()->actions())
                if (each->text() == QString::fromUtf8(title))
                    return each;
        }
        return nullptr;
    }
};

TEST_F(QuorlMenuBarsTest, EveryWindowGetsABarThatFollowsTheWindowInFrontAndTheModel)
{
    QuorlMenuBars bars(*commands);
    auto project = window(QStringLiteral("project-a"), sessionA);
    auto settings = window(QStringLiteral("Settings"), nullptr);
    activate(*project);
    activate(*settings);
    QMenuBar *projectBar = bars.barOf(project.get());
    QMenuBar *settingsBar = bars.barOf(settings.get());
    ASSERT_NE(projectBar, nullptr);
    ASSERT_NE(settingsBar, nullptr);
    // The bar comes on top of the least size the content needs.
    EXPECT_EQ(settings->minimumHeight(), 300 + settingsBar->sizeHint().height());
    // Each menu opens with Alt and its own letter.
    std::vector<std::string> menus;
    for (QAction *top : settingsBar->actions())
        menus.push_back(top->text().toStdString());
    EXPECT_EQ(menus,
              (std::vector<std::string>{"&File", "&Edit", "&View", "&Conversation", "&Terminal", "&Window", "&Help"}));

    // The settings window publishes no session: the root has no project.
    EXPECT_FALSE(action(settingsBar, "File", "Open Project Folder")->isEnabled());
    activate(*project);
    EXPECT_TRUE(action(projectBar, "File", "Open Project Folder")->isEnabled());
    EXPECT_TRUE(action(settingsBar, "File", "Open Project Folder")->isEnabled());
    QAction *front = action(projectBar, "Window", "project-a");
    ASSERT_NE(front, nullptr);
    EXPECT_TRUE(front->isChecked());
    EXPECT_FALSE(action(projectBar, "Window", "Settings")->isCheckable());

    // A change the model publishes redraws the bars.
    EXPECT_EQ(action(projectBar, "Terminal", "Code runs"), nullptr);
    auto run = root->newTerminalSession(projectA, environment, std::string("true"));
    root->shared().setCodeRunSessions({run});
    settle();
    EXPECT_NE(action(projectBar, "Terminal", "Code runs"), nullptr);

    // What the window publishes is read again at each rebuild: a view
    // that now shows a conversation brings its items with the next change.
    EXPECT_FALSE(action(projectBar, "Conversation", "Reconnect and Reload")->isEnabled());
    auto runtime = listConversation(*sessionA, "Checkout flow", projectA.string());
    auto conversation = std::make_shared<ConversationCommands>();
    conversation->model = sessionA;
    conversation->runtime = runtime;
    ASSERT_TRUE(conversation->canReload());
    publishFocusedValues(project->findChild<QLineEdit *>(), {nullptr, nullptr, conversation, sessionA, nullptr});
    sessionA->setSection(WorkspaceSection::conversations);
    settle();
    EXPECT_TRUE(action(projectBar, "Conversation", "Reconnect and Reload")->isEnabled());

    // The shortcuts are the bar's: Ctrl+Q quits from any window.
    testing::keyClick(project.get(), Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(asked.back(), "quit");

    struct Mnemonic {
        Qt::Key key;
        const char *menu;
    };
    for (const Mnemonic &each : {Mnemonic{Qt::Key_F, "File"}, Mnemonic{Qt::Key_E, "Edit"},
                                 Mnemonic{Qt::Key_C, "Conversation"}, Mnemonic{Qt::Key_H, "Help"}}) {
        SCOPED_TRACE(each.menu);
        activate(*project);
        testing::keyClick(project.get(), each.key, Qt::AltModifier);
        settle();
        auto *opened = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(QString(opened->title()).remove(QLatin1Char('&')), QString::fromUtf8(each.menu));
        opened->close();
        settle();
    }
}

TEST_F(QuorlMenuBarsTest, CtrlWClosesAWindowOfItsOwnAndCtrlQQuitsFromASheet)
{
    QuorlMenuBars bars(*commands);
    auto project = window(QStringLiteral("project-a"), sessionA);
    auto *item = window(QStringLiteral("Pay with a saved card"), sessionA).release();
    item->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<QWidget> itemWindow(item);
    activate(*project);
    activate(*item);
    QAction *close = action(bars.barOf(item), "Window", "Close Window");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
    EXPECT_TRUE(close->isEnabled());
    testing::keyClick(item->findChild<QLineEdit *>(), Qt::Key_W, Qt::ControlModifier);
    settle();
    EXPECT_TRUE(!itemWindow || !itemWindow->isVisible());

    // A sheet over the window: its field has the keys, the window's bar is
    // blocked, and Ctrl+Q still reaches the quit guard.
    activate(*project);
    QDialog sheet(project.get());
    auto *field = new QLineEdit(&sheet);
    (new QVBoxLayout(&sheet))->addWidget(field);
    sheet.setWindowModality(Qt::WindowModal);
    sheet.open();
    QApplication::setActiveWindow(&sheet);
    field->setFocus();
    settle();
    asked.clear();
    testing::keyClick(field, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(asked, std::vector<std::string>{"quit"});
    // Keys that act on the window in front stay the window's.
    testing::keyClick(field, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(asked, std::vector<std::string>{"quit"});
    EXPECT_TRUE(sheet.isVisible());
}

TEST_F(QuorlMenuBarsTest, ARebuildThatChangesNothingShownKeepsTheItemsAndTheyActOnWhatIsInFrontNow)
{
    QuorlMenuBars bars(*commands);
    AppModel *sessionB = root->openSession(makeProject("project-b"));
    auto shown = window(QStringLiteral("project"), sessionA);
    activate(*shown);
    QMenuBar *bar = bars.barOf(shown.get());
    QAction *home = action(bar, "View", "Home");
    ASSERT_NE(home, nullptr);
    sessionA->setSection(WorkspaceSection::tests);
    sessionB->setSection(WorkspaceSection::tests);
    settle();

    // The window now shows project B: every item looks as it did, so the
    // bar keeps its items, and they act on B.
    publishFocusedValues(shown->findChild<QLineEdit *>(), {nullptr, nullptr, nullptr, sessionB, nullptr});
    bars.rebuild();
    settle();
    EXPECT_EQ(&commands->target(), sessionB);
    ASSERT_EQ(action(bar, "View", "Home"), home);
    home->trigger();
    EXPECT_EQ(sessionB->section(), WorkspaceSection::home);
    EXPECT_EQ(sessionA->section(), WorkspaceSection::tests);

    // Choosing the window in front keeps its checkmark.
    QAction *front = action(bar, "Window", "project");
    ASSERT_NE(front, nullptr);
    front->trigger();
    settle();
    EXPECT_TRUE(action(bar, "Window", "project")->isChecked());

    // A change that shows is drawn.
    root->shared().setCodeRunSessions({root->newTerminalSession(projectA, environment, std::string("true"))});
    settle();
    EXPECT_NE(action(bar, "Terminal", "Code runs"), nullptr);
}

TEST_F(QuorlMenuBarsTest, ADocumentWindowSavesThroughTheBarsShortcut)
{
    QuorlMenuBars bars(*commands);
    const fs::path file = projectA / "notes.txt";
    std::ofstream(file) << "first\n";
    std::vector<bool> answers{false, true};
    std::vector<std::string> asks;
    NativeDocument::Services services{watching, clock, {}, {}, {}, [&](QWidget *, const QString &name) {
                                          asks.push_back(name.toStdString());
                                          const bool answer = answers.front();
                                          answers.erase(answers.begin());
                                          return answer;
                                      }};
    auto *document = new NativeDocument(file, QByteArray("first\n"), services);
    document->setWindowFlag(Qt::Window);
    std::unique_ptr<QWidget> owned(document);
    activate(*document);
    ASSERT_NE(bars.barOf(document), nullptr);
    EXPECT_TRUE(action(bars.barOf(document), "File", "Save")->isEnabled());
    document->textView()->setFocus();
    document->textView()->setPlainText(QStringLiteral("second\n"));
    document->textView()->document()->setModified(true);
    testing::keyClick(document->textView(), Qt::Key_S, Qt::ControlModifier);
    // The save writes off the window's thread.
    ASSERT_TRUE(testing::waitUntil([document] { return !document->isEdited(); }));
    std::ifstream reading(file);
    std::string line;
    std::getline(reading, line);
    EXPECT_EQ(line, "second");
    EXPECT_FALSE(document->isEdited());

    // Revert to Saved… drops edits only when the person agrees, and a
    // clean document goes back to the file without asking.
    document->textView()->setPlainText(QStringLiteral("third\n"));
    document->textView()->document()->setModified(true);
    QAction *revert = action(bars.barOf(document), "File", "Revert to Saved…");
    ASSERT_NE(revert, nullptr);
    revert->trigger();
    EXPECT_EQ(document->textView()->toPlainText(), QStringLiteral("third\n"));
    revert->trigger();
    EXPECT_TRUE(testing::waitUntil(
        [document] { return document->textView()->toPlainText() == QStringLiteral("second\n"); }));
    revert->trigger();
    EXPECT_EQ(asks, (std::vector<std::string>{"notes.txt", "notes.txt"}));
}

} // namespace
} // namespace quorl
