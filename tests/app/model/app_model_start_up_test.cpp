#include "app/agents/claude_accounts_file.h"
#include "app/app_log.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_shared.h"
#include "app/recent_projects.h"
#include "app_model_fixture.h"
#include "conversations/conversation_local_store.h"
#include "conversations/transcript/transcript_entry.h"
#include "conversations/usage/context_limits.h"
#include "core/files/user_defaults.h"
#include "core/json/state_json.h"
#include "record/database/project_identity.h"
#include "record/project_store.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <algorithm>
#include <fstream>

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class AppModelStartUp : public ::testing::Test, protected testing::AppModelFixture {};

TEST_F(AppModelStartUp, AnEmptyStateDirectoryStartsWithDefaultsAndNoIssue)
{
    auto root = makeRoot();
    EXPECT_TRUE(root->conversations().empty());
    EXPECT_EQ(root->shared().claudeAccounts(), ClaudeAccountsFile());
    EXPECT_EQ(root->shared().claudeAccounts().slots, std::vector<ClaudeAccountSlot>{ClaudeAccountSlot::primary});
    EXPECT_EQ(root->settings(), AppSettings());
    EXPECT_EQ(root->contextLimits(), ContextLimits());
    EXPECT_EQ(root->issue(), std::nullopt);
    EXPECT_EQ(root->shared().settingsIssue(), std::nullopt);
    EXPECT_NE(root->repository(), nullptr);
    EXPECT_TRUE(fs::exists(state / "quorl.sqlite"));
    EXPECT_EQ(root->attachmentsDirectory(), state / "Attachments");
    EXPECT_TRUE(root->runsQueue());
    EXPECT_NE(root->shared().attention, nullptr);
    EXPECT_NE(root->shared().scheduleStore, nullptr);
    EXPECT_EQ(root->shared().host, root.get());
    // Defaults are not written over a file that does not exist yet.
    EXPECT_FALSE(fs::exists(state / "settings.json"));
    EXPECT_FALSE(fs::exists(state / "claude-accounts.json"));
}

TEST_F(AppModelStartUp, ChoosesTheStateDirectoryAndImportsEarlierProjectsOnlyIntoTheDefault)
{
    struct Case {
        const char *name;
        bool argument;
        bool variable;
        fs::path expected;
        bool isDefault;
    };
    const Case cases[] = {
        {"argument wins over the variable", true, true, home / "given", false},
        {"variable without argument", false, true, home / "from-variable", false},
        {"default under XDG_DATA_HOME", false, false, home / "data" / "Quorl Native POC", true},
    };
    environment["XDG_DATA_HOME"] = (home / "data").string();
    write(home / "data" / "Quorl" / "config.json", R"({"recentProjects": ["/work/earlier", "/work/older/"]})");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        environment.erase(AppModel::stateDirectoryVariable);
        if (c.variable)
            environment[AppModel::stateDirectoryVariable] = (home / "from-variable").string();
        std::optional<fs::path> argument;
        if (c.argument)
            argument = home / "given";
        auto root = std::make_unique<AppModel>(codex, claude, services(), argument, false, false, true, std::nullopt);
        EXPECT_EQ(root->stateDirectory(), c.expected);
        EXPECT_EQ(root->stateDirectoryIsDefault(), c.isDefault);
        const std::vector<RecentProject> imported{RecentProject("/work/earlier"), RecentProject("/work/older")};
        EXPECT_EQ(root->shared().recentProjects(), c.isDefault ? imported : std::vector<RecentProject>{});
    }
}

TEST_F(AppModelStartUp, TheDefaultStateFolderIgnoresAnEmptyOrRelativeDataHome)
{
    // A relative folder would be found from wherever Quorl was started, so
    // another start would read other settings; the home's own data folder
    // serves instead.
    const fs::path startedIn = home / "started-here";
    fs::create_directories(startedIn);
    const fs::path before = fs::current_path();
    fs::current_path(startedIn);
    const fs::path expected = home / ".local" / "share" / "Quorl Native POC";
    for (const char *dataHome : {"", "data", "./data", "../data"}) {
        SCOPED_TRACE(dataHome);
        environment["XDG_DATA_HOME"] = dataHome;
        auto root = std::make_unique<AppModel>(codex, claude, services(), std::nullopt, false, false, true, std::nullopt);
        EXPECT_EQ(root->stateDirectory(), expected);
        AppSettings settings = root->settings();
        settings.showProjectPanel = !settings.showProjectPanel;
        root->setSettings(settings);
        EXPECT_TRUE(fs::exists(expected / AppSettings::fileName));
        root->shutdown();
    }
    fs::current_path(before);
    EXPECT_TRUE(fs::is_empty(startedIn));
    EXPECT_FALSE(fs::exists(home / "data"));
}

TEST_F(AppModelStartUp, TakesTheVariableUnchangedWithoutTildeExpansion)
{
    const fs::path odd = home / "~" / "state";
    environment[AppModel::stateDirectoryVariable] = odd.string();
    auto root = makeRoot();
    EXPECT_EQ(root->stateDirectory(), odd);
    EXPECT_TRUE(fs::exists(odd / "quorl.sqlite"));
}

TEST_F(AppModelStartUp, SettingsRoundTripAndEqualValuesWriteNothing)
{
    {
        auto root = makeRoot();
        AppSettings settings = root->settings();
        root->setSettings(settings);
        EXPECT_FALSE(fs::exists(state / "settings.json"));
        settings.showProjectPanel = true;
        settings.set({"opus", "high", "default"}, ConversationRole::planner);
        root->setSettings(settings);
        EXPECT_TRUE(fs::exists(state / "settings.json"));
        ContextLimits limits = root->contextLimits();
        limits.preserveRecentTurns = 4;
        root->setContextLimits(limits);
    }
    auto again = makeRoot();
    EXPECT_TRUE(again->settings().showProjectPanel);
    EXPECT_EQ(again->settings().defaults(ConversationRole::planner), (AgentDefaults{"opus", "high", "default"}));
    EXPECT_EQ(again->contextLimits().preserveRecentTurns, 4);
    EXPECT_EQ(again->shared().settingsIssue(), std::nullopt);
}

TEST_F(AppModelStartUp, ALaterSuccessfulSaveClearsTheSettingsProblem)
{
    auto root = makeRoot();
    fs::create_directories(state / "settings.json" / "occupied");
    AppSettings changed = root->settings();
    changed.showInMenuBar = false;
    root->setSettings(changed);
    ASSERT_TRUE(root->shared().settingsIssue());
    EXPECT_TRUE(root->shared().settingsIssue()->starts_with("Settings could not be saved: "));
    EXPECT_FALSE(root->settings().showInMenuBar);

    ContextLimits limits = root->contextLimits();
    limits.idleFloorTokens = 1;
    root->setContextLimits(limits);
    EXPECT_EQ(root->shared().settingsIssue(), std::nullopt);
    EXPECT_EQ(ContextLimits::read(state)->idleFloorTokens, 1);
}

TEST_F(AppModelStartUp, AnUnusableLimitsFileIsReportedAndSetAsideBeforeTheNextSave)
{
    const std::string mine = "{\n  \"compactTokenLimit\": \"lots\",\n  \"preserveRecentTurns\": 3\n}\n";
    write(state / "context-limits.json", mine);
    {
        auto root = makeRoot();
        EXPECT_EQ(root->contextLimits(), ContextLimits{});
        ASSERT_TRUE(root->shared().settingsIssue());
        const std::string said = "Context limits could not be read from " + (state / "context-limits.json").string()
                                 + ", so the defaults are in use; the file will be kept as "
                                   "context-limits.json.unreadable when the limits next change: ";
        EXPECT_TRUE(root->shared().settingsIssue()->starts_with(said)) << *root->shared().settingsIssue();
        // Said in every project window too, not only in Settings.
        ASSERT_EQ(root->shared().startUpProblems(), std::vector{*root->shared().settingsIssue()});
        EXPECT_EQ(read(state / "context-limits.json"), mine);

        ContextLimits limits = root->contextLimits();
        limits.idleFloorTokens = 7;
        root->setContextLimits(limits);
        EXPECT_EQ(root->shared().settingsIssue(), std::nullopt);
        EXPECT_TRUE(root->shared().startUpProblems().empty());
        EXPECT_EQ(read(state / "context-limits.json.unreadable"), mine);
        limits.idleFloorTokens = 8;
        root->setContextLimits(limits);
        EXPECT_EQ(read(state / "context-limits.json.unreadable"), mine) << "set aside once, never overwritten";
    }
    auto again = makeRoot();
    EXPECT_EQ(again->contextLimits().idleFloorTokens, 8);
    EXPECT_EQ(again->shared().settingsIssue(), std::nullopt);
}

// QSettings drops what it cannot write without a word, and the interface
// choices were lost at the quit. A file that cannot be written (made
// impossible here by what stands in its way, as the tests may run as root)
// is said in every window as the state files' problems are; once it can be
// written again, the next change saves the ones it missed too, and the
// sentence goes.
TEST_F(AppModelStartUp, InterfaceChoicesThatCannotBeWrittenAreSaidUntilTheyCanBe)
{
    struct Case {
        const char *name;
        std::function<void(const fs::path &)> block;
    };
    const std::vector<Case> cases{
        {"its folder is a file", [](const fs::path &file) { std::ofstream(file.parent_path()) << "in the way"; }},
        {"it is a folder", [](const fs::path &file) { fs::create_directories(file / "inside"); }},
    };
    auto root = makeRoot();
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        const fs::path file = home / ".config" / each.name / "Quorl.conf";
        fs::create_directories(file.parent_path().parent_path());
        each.block(file);
        const std::string sentence = UserDefaults::notWritten(file);
        UserDefaults defaults(file, root->userDefaultsTeller(file));
        defaults.setValue(QStringLiteral("nativeAppearance"), QStringLiteral("dark"));
        QCoreApplication::sendPostedEvents(&defaults);
        const auto said = [&] {
            const std::vector<std::string> &problems = root->shared().startUpProblems();
            return std::find(problems.begin(), problems.end(), sentence) != problems.end();
        };
        EXPECT_TRUE(said());

        fs::remove_all(file.parent_path());
        defaults.setValue(QStringLiteral("conversationSplit"), 240);
        QCoreApplication::sendPostedEvents(&defaults);
        EXPECT_FALSE(said());
        const QSettings stored(QString::fromStdString(file.string()), QSettings::IniFormat);
        EXPECT_EQ(stored.value(QStringLiteral("nativeAppearance")).toString(), QStringLiteral("dark"));
        EXPECT_EQ(stored.value(QStringLiteral("conversationSplit")).toInt(), 240);
    }
}

TEST_F(AppModelStartUp, LogsEachNewIssueOnce)
{
    auto root = makeRoot();
    root->setIssue("Something is off.");
    root->setIssue("Something is off.");
    root->setIssue(std::nullopt);
    root->setIssue("Something is off.");
    const std::string log = root->log().tail(AppLog::memoryLines);
    std::size_t lines = 0;
    for (std::size_t at = log.find("Issue: Something is off."); at != std::string::npos;
         at = log.find("Issue: Something is off.", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u);
}

TEST_F(AppModelStartUp, KeepsAnUnreadableSettingsFileAndReportsIt)
{
    const std::string broken = R"({"showProjectPanel": "sometimes", "futureKey": 1})";
    write(state / "settings.json", broken);
    auto root = makeRoot();
    ASSERT_TRUE(root->shared().settingsIssue());
    EXPECT_TRUE(root->shared().settingsIssue()->starts_with(
        "Settings could not be read; defaults are in use until the file is fixed: "));
    // Said in every project window too, not only in Settings.
    ASSERT_EQ(root->shared().startUpProblems().size(), 1u);
    EXPECT_TRUE(root->shared().startUpProblems().front().starts_with(
        "Settings could not be read from " + (state / "settings.json").string()
        + ", so the defaults are in use and the file is kept as it is; fix or remove it and restart Quorl. Cause: "))
        << root->shared().startUpProblems().front();
    EXPECT_EQ(root->settings(), AppSettings());

    AppSettings changed = root->settings();
    changed.notifyWhenNeeded = false;
    root->setSettings(changed);
    EXPECT_EQ(read(state / "settings.json"), broken);
    EXPECT_EQ(*root->shared().settingsIssue(),
              "Settings could not be saved: settings.json could not be read at start-up, so it is kept as it is; "
              "fix or remove it and restart Quorl to save changes again.");
}

TEST_F(AppModelStartUp, KeepsAnUnreadableAccountsFileAndReportsIt)
{
    const struct {
        const char *name;
        std::string text;
        std::string reason;
    } cases[] = {
        {"not JSON", "{", ""},
        {"a slot id Quorl never makes", R"({"slots": [{"id": "../../elsewhere"}], "conversations": {}})",
         "\"../../elsewhere\" is not a Claude account slot id"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        write(state / "claude-accounts.json", c.text);
        auto root = makeRoot();
        ASSERT_EQ(root->shared().startUpProblems().size(), 1u);
        const std::string &problem = root->shared().startUpProblems().front();
        EXPECT_TRUE(problem.starts_with("Claude accounts could not be read from "
                                        + (state / "claude-accounts.json").string()
                                        + "; only the primary account is in use and the file is kept as it is "
                                          "until it is fixed: "))
            << problem;
        EXPECT_NE(problem.find(c.reason), std::string::npos);
        EXPECT_EQ(root->shared().claudeAccounts(), ClaudeAccountsFile());

        ClaudeAccountsFile changed = root->shared().claudeAccounts();
        changed.conversations["X"] = "primary";
        root->shared().setClaudeAccounts(changed);
        EXPECT_EQ(read(state / "claude-accounts.json"), c.text);
        EXPECT_EQ(*root->issue(), "Claude accounts could not be saved: claude-accounts.json could not be read at "
                                  "start-up, so it is kept as it is; fix or remove it and restart Quorl to save "
                                  "changes again.");
    }
}

TEST_F(AppModelStartUp, TellsThePersonWhenTheAccountSlotsCannotBeSaved)
{
    auto root = makeRoot();
    // A folder where the file should go makes the atomic replacement fail.
    fs::create_directories(state / "claude-accounts.json" / "occupied");
    ClaudeAccountsFile changed = root->shared().claudeAccounts();
    changed.conversations["X"] = "primary";
    root->shared().setClaudeAccounts(changed);
    ASSERT_TRUE(root->issue());
    EXPECT_TRUE(root->issue()->starts_with("Claude accounts could not be saved: "));
    EXPECT_NE(root->log().tail(5).find("Claude accounts could not be saved: "), std::string::npos);
}

TEST_F(AppModelStartUp, MakesOneRuntimePerSavedConversationAndRestoresItsDraft)
{
    const Conversation first = saveConversation("/work/a", "First");
    const Conversation second = saveConversation("/work/b", "Second");
    ConversationLocalStore store(state);
    ConversationLocalState draft;
    draft.draft = "half a thought";
    draft.model = "opus";
    store.write(first.id, draft);
    write(store.draftFile(second.id), R"({"version": 2, "draft": "from the future"})");

    auto root = makeRoot();
    ASSERT_EQ(root->conversations().size(), 2u);
    std::map<QUuid, std::shared_ptr<ConversationRuntime>> byID;
    for (const auto &runtime : root->conversations()) {
        byID[runtime->id()] = runtime;
        EXPECT_TRUE(runtime->localStateChanged);
    }
    EXPECT_EQ(byID.at(first.id)->draft(), "half a thought");
    EXPECT_EQ(byID.at(first.id)->model(), "opus");
    EXPECT_FALSE(byID.at(first.id)->localStateDirty);

    const auto &unreadable = byID.at(second.id);
    EXPECT_TRUE(unreadable->localStateUnreadable);
    EXPECT_EQ(unreadable->localStateError(), "Saved draft could not be read. It has been left untouched. "
                                                 + store.draftFile(second.id).string()
                                                 + ": This draft was saved by a newer native app.");
    unreadable->setDraft("typed after");
    clock.advance(1s);
    EXPECT_EQ(read(store.draftFile(second.id)), R"({"version": 2, "draft": "from the future"})");

    byID.at(first.id)->setDraft("whole thought");
    clock.advance(299ms);
    EXPECT_EQ(store.read(first.id)->draft, "half a thought");
    clock.advance(1ms);
    // The write runs in the background.
    EXPECT_TRUE(testing::waitUntil([&] { return store.read(first.id)->draft == "whole thought"; }));
}

// A first turn that failed left only the person's message: after a restart
// it is in the transcript once, as unconfirmed, and can go back to the draft.
TEST_F(AppModelStartUp, AnUnconfirmedMessageShowsOnceInTheTranscriptAfterARestart)
{
    const Conversation saved = saveConversation("/work/a", "Hello there");
    ConversationLocalStore store(state);
    ConversationLocalState left;
    left.pending.push_back({OutgoingMessage{"MESSAGE-1", "Hello there", OutgoingMessage::State::accepted, std::nullopt}, {}});
    store.write(saved.id, left);

    auto root = makeRoot();
    const auto runtime = root->runtime(saved.id);
    ASSERT_TRUE(runtime);
    clock.advance(ConversationRuntime::publicationDelay);
    ASSERT_EQ(runtime->outgoing().size(), 1u);
    EXPECT_EQ(runtime->outgoing()[0].state, OutgoingMessage::State::unknown);
    ASSERT_EQ(runtime->entries().size(), 1u);
    EXPECT_EQ(runtime->entries()[0].id, "MESSAGE-1");
    EXPECT_EQ(runtime->entries()[0].role, "You \u00B7 Delivery unconfirmed");
    EXPECT_EQ(runtime->entries()[0].text, "Hello there");
    if (const std::optional<PersonDraftText> text = runtime->outgoing()[0].restorable())
        runtime->restoreOutgoing(*text);
    EXPECT_EQ(runtime->draft(), "Hello there");
}

TEST_F(AppModelStartUp, WithoutLocalStateReadsTheListsButNoLogOrDrafts)
{
    const Conversation saved = saveConversation("/work/a", "First");
    ClaudeAccountsFile accounts({ClaudeAccountSlot::primary, {"account-2", std::nullopt}}, {});
    accounts.write(state);
    auto root = makeRoot(false, false);
    EXPECT_EQ(root->conversations().size(), 1u);
    EXPECT_EQ(root->shared().claudeAccounts(), accounts);
    EXPECT_EQ(root->shared().localStore, nullptr);
    EXPECT_FALSE(root->conversations().front()->localStateChanged);
    EXPECT_FALSE(fs::exists(state / "logs"));
    EXPECT_FALSE(fs::exists(state / "Composers"));
    EXPECT_EQ(root->shared().attention, nullptr);
    EXPECT_FALSE(root->runsQueue());
    EXPECT_TRUE(root->shared().sessions().empty());
}

TEST_F(AppModelStartUp, EveryStartUpProblemNamesItsFileAndReachesEverySession)
{
    write(state / "cut-short.json", "not json");
    write(state / "scheduled-messages.json", "[");
    write(state / "claude-accounts.json", "{");
    const fs::path project = makeProject("project");
    auto root = makeRoot();
    AppModel *session = root->openSession(project);
    ASSERT_NE(session, nullptr);
    const std::vector<std::string> &problems = session->shared().startUpProblems();
    ASSERT_EQ(problems.size(), 3u);
    for (const char *file : {"claude-accounts.json", "cut-short.json", "scheduled-messages.json"}) {
        SCOPED_TRACE(file);
        const std::string named = (state / file).string();
        const auto found = std::find_if(problems.begin(), problems.end(), [&](const std::string &problem) {
            return problem.find(named) != std::string::npos;
        });
        ASSERT_NE(found, problems.end());
        EXPECT_NE(root->log().tail(20).find("Start-up problem: " + *found), std::string::npos);
    }
    // Each window shows the shared list; no session's own issue is taken.
    EXPECT_EQ(root->issue(), std::nullopt);
    EXPECT_EQ(session->issue(), std::nullopt);
    EXPECT_EQ(root->shared().scheduleStore, nullptr);
    EXPECT_NE(root->shared().attention, nullptr);
    EXPECT_EQ(read(state / "cut-short.json"), "not json");
}

TEST_F(AppModelStartUp, NewConversationSaysWhyItCannotStart)
{
    const fs::path project = makeProject("project");
    {
        auto root = makeRoot(false);
        root->newConversation();
        EXPECT_EQ(root->issue(), AppModel::projectNeededForConversation);
    }
    // A folder where the list belongs cannot be opened, nor kept aside.
    fs::remove(state / "quorl.sqlite");
    fs::create_directories(state / "quorl.sqlite");
    auto root = makeRoot(false);
    ASSERT_EQ(root->shared().startUpProblems().size(), 1u);
    EXPECT_TRUE(root->shared().startUpProblems().front().starts_with(
        "The conversation list " + (state / "quorl.sqlite").string() + " could not be opened"))
        << root->shared().startUpProblems().front();
    AppModel *session = root->openSession(project);
    ASSERT_NE(session, nullptr);
    session->newConversation();
    ASSERT_TRUE(session->issue());
    EXPECT_TRUE(session->issue()->starts_with("A new conversation cannot be started: the conversation list "
                                              + (state / "quorl.sqlite").string()))
        << *session->issue();
    EXPECT_TRUE(session->conversations().empty());
}

// The marks of interrupted work are all the person has to resume it by: a
// file that does not read is kept, not replaced by the marks made since.
TEST_F(AppModelStartUp, KeepsAnUnreadableCutShortListWhenMarksChange)
{
    const Conversation saved = saveConversation("/work/a", "First");
    write(state / "cut-short.json", R"({"7C1C6E4A-0D7E-4C55-9A4B-2B3E5C7D8E9F": {"reason": "lim)");
    auto root = makeRoot();
    ASSERT_EQ(root->shared().startUpProblems().size(), 1u);
    EXPECT_TRUE(root->shared().startUpProblems().front().starts_with("The cut-short list " + (state / "cut-short.json").string()
                                                                      + " could not be read"))
        << root->shared().startUpProblems().front();
    root->markCutShort(saved.id, CutShortMark::Reason::error, "it broke", clock.now());
    root->saveCutShort();
    EXPECT_EQ(read(state / "cut-short.json"), R"({"7C1C6E4A-0D7E-4C55-9A4B-2B3E5C7D8E9F": {"reason": "lim)");
    EXPECT_NE(root->log().tail(5).find("Cut-short list could not be saved: cut-short.json could not be read at "
                                       "start-up, so it is kept as it is"),
              std::string::npos);
}

TEST_F(AppModelStartUp, OpensTheProjectNamedOnTheCommandLineAndSavesTheWorkspace)
{
    const fs::path project = makeProject("site");
    const fs::path other = makeProject("other");
    ConversationLocalStore(state).writeWorkspace({"stories", other.string(), std::nullopt, "claude", {}});
    arguments = {"quorl", "--project", project.string(), "--project", other.string()};
    auto root = makeRoot();

    ASSERT_EQ(root->shared().sessions().size(), 1u);
    AppModel &session = *root->shared().sessions().front();
    testing::runTask(session.recordSettled());
    EXPECT_EQ(session.parentModel(), root.get());
    EXPECT_EQ(session.project(), project);
    ASSERT_NE(session.record(), nullptr);
    EXPECT_EQ(session.recordIssue(), std::nullopt);
    const auto id = ProjectIdentity::read(project);
    ASSERT_TRUE(id);
    EXPECT_TRUE(fs::exists(ProjectStore::databaseURL(state, *id)));
    EXPECT_EQ(&session.shared(), &root->shared());
    EXPECT_EQ(session.repository(), root->repository());

    const auto saved = ConversationLocalStore(state).readWorkspace();
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->projects.size(), 1u);
    EXPECT_EQ(saved->projects.front().project, project.string());

    root->closeSession(session);
    EXPECT_TRUE(root->shared().sessions().empty());
    EXPECT_TRUE(ConversationLocalStore(state).readWorkspace()->projects.empty());
}

// Another user of the machine read the record, the drafts and the settings
// of a folder an older build had made 0755 with its files 0644. After a
// start that opens a project, writes its settings and saves a workspace,
// nothing in the folder is open to the group or to others.
TEST_F(AppModelStartUp, NothingInTheStateFolderIsOpenToOtherUsers)
{
    fs::create_directories(state);
    fs::permissions(state, fs::perms(0755));
    write(state / "settings.json", "{}");
    fs::permissions(state / "settings.json", fs::perms(0644));
    // Its record made by this start, not copied in as an older one.
    const fs::path project = makeFolder("site");
    arguments = {"quorl", "--project", project.string()};
    auto root = makeRoot();
    AppSettings changed = root->settings();
    changed.useDictelForDictation = !changed.useDictelForDictation;
    root->setSettings(changed);
    root->log().record("A line in the log", LogCategory::app);
    ASSERT_EQ(root->shared().sessions().size(), 1u);
    testing::runTask(root->shared().sessions().front()->recordSettled());
    ASSERT_NE(root->shared().sessions().front()->record(), nullptr);

    std::vector<std::string> open;
    const auto check = [&open](const fs::path &path) {
        if ((fs::status(path).permissions() & (fs::perms::group_all | fs::perms::others_all)) != fs::perms::none)
            open.push_back(path.string());
    };
    check(state);
    std::size_t files = 0;
    for (const fs::directory_entry &entry : fs::recursive_directory_iterator(state)) {
        check(entry.path());
        files += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_GE(files, 4u);
    EXPECT_EQ(open, std::vector<std::string>{});
    EXPECT_EQ(root->issue(), std::nullopt);
}

// A start that opens the project it is named never read the saved
// workspace, so a damaged one was written over at the first change.
TEST_F(AppModelStartUp, ADamagedWorkspaceIsKeptAndReportedOnEveryStartPath)
{
    const fs::path project = makeProject("site");
    const struct {
        const char *name;
        std::vector<std::string> arguments;
        bool restoreProject;
    } starts[] = {
        {"restoring the workspace", {"quorl"}, true},
        {"opening a named project", {"quorl", "--project", project.string()}, true},
        {"restoring no window", {"quorl"}, false},
    };
    for (const auto &start : starts) {
        SCOPED_TRACE(start.name);
        write(state / "workspace.json", "{\"section\": ");
        arguments = start.arguments;
        auto root = makeRoot(start.restoreProject);
        const std::vector<std::string> &problems = root->shared().startUpProblems();
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_TRUE(problems.front().starts_with("The last workspace could not be restored: "
                                                 + (state / "workspace.json").string() + ": "))
            << problems.front();
        root->setSection(WorkspaceSection::epics);
        root->saveWorkspace();
        if (AppModel *session = root->openSession(project))
            root->closeSession(*session);
        EXPECT_EQ(read(state / "workspace.json"), "{\"section\": ");
    }
}

TEST_F(AppModelStartUp, ProjectAsTheLastArgumentRestoresTheWorkspace)
{
    const fs::path kept = makeProject("kept");
    ConversationLocalStore(state).writeWorkspace(
        {"stories", std::nullopt, std::nullopt, "claude",
         {{kept.string(), "epics", std::nullopt, std::nullopt},
          {(home / "gone").string(), std::nullopt, std::nullopt, std::nullopt},
          {kept.string(), "tests", std::nullopt, std::nullopt}}});
    arguments = {"quorl", "--project"};
    auto root = makeRoot();
    ASSERT_EQ(root->shared().sessions().size(), 1u);
    EXPECT_EQ(root->shared().sessions().front()->project(), kept);
    EXPECT_EQ(root->shared().sessions().front()->section(), WorkspaceSection::epics);
    EXPECT_EQ(root->section(), WorkspaceSection::stories);
    EXPECT_EQ(root->issue(), "The last project folder is unavailable. Open it again when it is accessible.");
}

TEST_F(AppModelStartUp, ARecordThatCannotOpenLeavesTheSessionOpenWithItsReason)
{
    const fs::path project = makeProject("locked");
    write(project / ".quorl" / "project-id", "not a uuid");
    arguments = {"quorl", "--project", project.string()};
    auto root = makeRoot();
    ASSERT_EQ(root->shared().sessions().size(), 1u);
    AppModel &session = *root->shared().sessions().front();
    testing::runTask(session.recordSettled());
    EXPECT_EQ(session.record(), nullptr);
    ASSERT_TRUE(session.recordIssue());
    EXPECT_TRUE(session.recordIssue()->starts_with("The project's record could not be opened: "));
}

} // namespace
} // namespace quorl
