#include "app/agents/claude_account_state.h"
#include "app/agents/claude_accounts_file.h"
#include "app/agents/claude_sign_in.h"
#include "app/app_model_fixture.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "app/workspace_catalog.h"
#include "platform/views/scene_registry.h"
#include "shell/project_window/claude_account_indicator.h"
#include "shell/project_window/workspace_header.h"
#include "support/wait_until.h"
#include "workspace_kit/workspace_activity_observer.h"
#include "workspace_kit/workspace_navigation.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using S = WorkspaceSection;

class WorkspaceBarsTest : public ::testing::Test, protected testing::AppModelFixture {
protected:
    WorkspaceBarsTest()
    {
        project = makeProject("shop");
        other = makeProject("other");
        root = makeRoot(false);
        session = root->openSession(project);
    }

    static void settle()
    {
        testing::runPostedEvents();
    }

    fs::path project;
    fs::path other;
    std::unique_ptr<AppModel> root;
    AppModel *session = nullptr;
};

TEST_F(WorkspaceBarsTest, ObserverSignalsOncePerChangeOfAnyProjectsConversation)
{
    WorkspaceActivityObserver observer;
    QSignalSpy signals(&observer, &ObservableModel::willChange);
    observer.observe(*session);
    EXPECT_EQ(observer.subscriptions(), 0u);

    auto mine = listConversation(*root, "Mine", project.string());
    auto theirs = listConversation(*root, "Theirs", other.string());
    settle();
    signals.clear();
    // Added after the call: not watched until the next one.
    mine->setTurnID("turn");
    settle();
    EXPECT_EQ(signals.count(), 0);

    observer.observe(*session);
    observer.observe(*session);
    EXPECT_EQ(observer.subscriptions(), 2u);
    theirs->setTurnID("turn");
    EXPECT_EQ(signals.count(), 0) << "the signal comes one turn later";
    settle();
    EXPECT_EQ(signals.count(), 1) << "another project's change counts, once";

    {
        WorkspaceActivityObserver gone;
        gone.observe(*session);
    }
    theirs->setTurnID(std::nullopt);
    settle();
    EXPECT_EQ(signals.count(), 2);
}

TEST_F(WorkspaceBarsTest, HeaderCountsOnlyThisProjectsWorkAndWordsItsTooltips)
{
    auto idle = listConversation(*root, "Idle", project.string());
    auto dispatching = listConversation(*root, "Sending", project.string());
    dispatching->setDispatching({"message-1"});
    auto elsewhere = listConversation(*root, "Elsewhere", other.string());
    elsewhere->setTurnID("turn");
    ClaudeActivity background;
    background.tasks = {{"task-1", "running"}};
    idle->setClaudeActivity(background);
    idle->setActiveCommands({"make test"});

    EXPECT_EQ(WorkspaceHeader::count(*session, S::conversations, std::nullopt), 2)
        << "a background task is work; only dispatching counts as busy too";
    EXPECT_EQ(WorkspaceHeader::count(*session, S::processes, std::nullopt), 2);
    EXPECT_EQ(WorkspaceHeader::count(*session, S::search, 4), std::nullopt);
    EXPECT_EQ(WorkspaceHeader::count(*session, S::git, std::nullopt), std::nullopt);
    EXPECT_EQ(WorkspaceHeader::count(*session, S::git, 3), 3);

    struct Case {
        S section;
        std::optional<int> count;
        std::string help;
    };
    const std::vector<Case> cases{
        {S::conversations, 0, "Conversations"},
        {S::conversations, 2, "Conversations · 2 running"},
        {S::git, std::nullopt, "Git"},
        {S::git, 1, "Git · 1 uncommitted file"},
        {S::git, 2, "Git · 2 uncommitted files"},
        {S::processes, 4, "Services · 4 running"},
        {S::search, 7, "Search"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WorkspaceHeader::help(c.section, c.count), c.help) << c.help;
}

TEST_F(WorkspaceBarsTest, HeaderButtonsNavigateAndFollowTheSectionAndActivity)
{
    WorkspaceHeader header(*session);
    header.resize(1180, 58);
    header.show();
    auto runtime = listConversation(*root, "Work", project.string());
    settle();
    HeaderIconButton *conversations = header.iconButton(S::conversations);
    ASSERT_NE(conversations, nullptr);
    EXPECT_EQ(conversations->badge(), 0);
    EXPECT_EQ(conversations->toolTip(), QStringLiteral("Conversations"));
    // Every place where work runs has its button.
    EXPECT_TRUE(conversations->isVisible());
    EXPECT_TRUE(header.iconButton(S::processes)->isVisible());
    EXPECT_TRUE(header.iconButton(S::git)->isVisible());
    EXPECT_TRUE(header.iconButton(S::search)->isVisible());

    runtime->setTurnID("turn");
    settle();
    EXPECT_EQ(conversations->badge(), 1) << "a turn started after the header appeared is seen";
    EXPECT_EQ(conversations->toolTip(), QStringLiteral("Conversations · 1 running"));

    header.iconButton(S::git)->click();
    settle();
    EXPECT_EQ(session->section(), S::git);
    EXPECT_TRUE(header.iconButton(S::git)->selected());
    EXPECT_FALSE(conversations->selected());
    WorkspaceSnapshot oneChange;
    oneChange.gitChanges = 1;
    header.setCatalog(oneChange);
    EXPECT_EQ(header.iconButton(S::git)->toolTip(), QStringLiteral("Git · 1 uncommitted file"));
    ASSERT_NE(header.navigation(), nullptr);
    EXPECT_EQ(header.navigation()->parentWidget(), &header);
}

// The patterns and principles tabs count the catalog's own documents,
// whatever the overview said of them.
TEST_F(WorkspaceBarsTest, HeaderCountsPatternsAndPrinciplesFromTheCatalog)
{
    using S = WorkspaceSection;
    const auto documents = [](int patterns, int principles) {
        std::vector<WorkspaceDocument> list;
        for (int index = 0; index < patterns; ++index)
            list.push_back({"/p/" + std::to_string(index), "p", WorkspaceDocument::Kind::pattern, {}, {}, {}});
        for (int index = 0; index < principles; ++index)
            list.push_back({"/q/" + std::to_string(index), "q", WorkspaceDocument::Kind::principle, {}, {}, {}});
        return list;
    };
    struct Case {
        std::string name;
        int patterns;
        int principles;
        PatternSyncCounts sync;
        TabCount patternEntry;
        TabCount principleEntry;
    };
    const std::vector<Case> cases{
        {"two patterns in step", 2, 0, {}, {0, 2, "2 patterns"}, {0, 0, "0 principles"}},
        {"updates and local changes", 3, 1, {2, 1},
         {3, 3, "3 patterns \u00b7 2 updates available \u00b7 1 with local changes"}, {0, 1, "1 principles"}},
        {"an empty catalog", 0, 0, {}, {0, 0, "0 patterns"}, {0, 0, "0 principles"}},
    };
    const WorkspaceHeader::Counts overview{{S::patterns, {9, 9, "overview"}},
                                           {S::principles, {7, 8, "overview"}},
                                           {S::conversations, {1, 4, "kept"}}};
    for (const Case &entry : cases) {
        WorkspaceSnapshot snapshot;
        snapshot.documents = documents(entry.patterns, entry.principles);
        snapshot.patternSync = entry.sync;
        const WorkspaceHeader::Counts counts = WorkspaceHeader::counts(overview, snapshot);
        EXPECT_EQ(counts.at(S::patterns), entry.patternEntry) << entry.name;
        EXPECT_EQ(counts.at(S::principles), entry.principleEntry) << entry.name;
        EXPECT_EQ(counts.at(S::conversations), overview.at(S::conversations)) << entry.name;
    }

    WorkspaceHeader header(*session);
    header.resize(1400, 58);
    header.setTabs(overview);
    WorkspaceSnapshot snapshot;
    snapshot.documents = documents(2, 0);
    header.setCatalog(snapshot);
    header.show();
    settle();
    QStringList patternTips;
    for (auto *tab : header.navigation()->findChildren<SectionTab *>())
        if (tab->section() == S::patterns)
            patternTips << tab->toolTip();
    ASSERT_FALSE(patternTips.isEmpty());
    for (const QString &tip : patternTips)
        EXPECT_EQ(tip, QStringLiteral("2 patterns")) << "the strip shows the catalog's entry, not the overview's";
}

TEST_F(WorkspaceBarsTest, ClaudeAccountLineAndTooltipFollowEverySlotsProblem)
{
    ClaudeAccountSlot second{"account-2", std::nullopt};
    ClaudeAccountSlot third{"account-3", std::nullopt};

    struct Case {
        std::string name;
        std::function<void()> arrange;
        std::string label;
        std::string help;
        bool warns;
        std::size_t others;
    };
    const std::vector<Case> cases{
        {"no sign-in file at all", [] {}, "Not signed in", "Claude CLI: Sign in with the Claude CLI.", true, 0},
        {"signed in",
         [&] { signIn(home / ".claude.json", "ann@example.com"); },
         "ann@example.com", "ann@example.com: ann@example.com", false, 0},
        {"expired with its address",
         [&] {
             signIn(home / ".claude.json", "ann@example.com");
             ClaudeAccountState expired;
             expired.status = ClaudeAccountState::Status::expired;
             root->shared().setClaudeAccount(expired);
         },
         "ann@example.com · sign in again", "ann@example.com: The login has expired or lost its subscription.", true,
         0},
        {"one other slot refused, nothing cached and no file",
         [&] {
             signIn(home / ".claude.json", "ann@example.com");
             root->shared().setClaudeAccounts(ClaudeAccountsFile({ClaudeAccountSlot::primary, second}, {}));
             root->shared().setClaudeRefusals({{"account-2", ClaudeRefusal{std::nullopt, "Billing failed.", {}}}});
         },
         "ann@example.com", "ann@example.com: ann@example.com\naccount-2: Billing failed.", true, 1},
        {"two other slots, one with a cached address, a listed primary never counts",
         [&] {
             signIn(home / ".claude.json", "ann@example.com");
             root->shared().setClaudeAccounts(
                 ClaudeAccountsFile({ClaudeAccountSlot::primary, second, third, ClaudeAccountSlot::primary}, {}));
             root->shared().setClaudeRefusals({{"account-2", ClaudeRefusal{std::nullopt, "Billing failed.", {}}},
                                               {"account-3", ClaudeRefusal{std::nullopt, "On hold.", {}}}});
             root->shared().setClaudeSignIns({{"account-3", ClaudeSignIn{"bo@example.com", "", "bo@example.com"}}});
         },
         "ann@example.com", "ann@example.com: ann@example.com\naccount-2: Billing failed.\nbo@example.com: On hold.",
         true, 2},
    };
    for (const Case &c : cases) {
        fs::remove(home / ".claude.json");
        root->shared().setClaudeAccount({});
        root->shared().setClaudeAccounts({});
        root->shared().setClaudeRefusals({});
        root->shared().setClaudeSignIns({});
        c.arrange();
        const ClaudeAccountSummary summary = ClaudeAccountSummary::of(*session);
        EXPECT_EQ(summary.label, c.label) << c.name;
        EXPECT_EQ(summary.help, c.help) << c.name;
        EXPECT_EQ(summary.warns(), c.warns) << c.name;
        EXPECT_EQ(summary.otherProblems.size(), c.others) << c.name;
    }
}

TEST_F(WorkspaceBarsTest, ClaudeIndicatorAsksForTheAccountsSection)
{
    SceneRegistry scenes;
    int opened = 0;
    scenes.declare(Scene{QStringLiteral("app-settings"), QStringLiteral("Settings"), SceneKind::singleWindow,
                         QSize(600, 400), QSize(), SceneStyle::standard, [&](const std::optional<WindowValue> &) {
                             ++opened;
                             return new QWidget;
                         }});
    root->shared().setRequestedSettingsSection(std::string("general"));
    ClaudeAccountIndicator indicator(*session, &scenes);
    indicator.click();
    EXPECT_EQ(root->shared().requestedSettingsSection(), std::optional<std::string>("accounts"));
    EXPECT_EQ(opened, 1);
    for (QWidget *window : scenes.windows(QStringLiteral("app-settings")))
        delete window;
}

// Without a settings window the click still answers: the popup says what the
// tooltip says, and how to sign in.
TEST_F(WorkspaceBarsTest, ClaudeIndicatorWithoutSettingsShowsHowToSignIn)
{
    SceneRegistry scenes;
    QWidget bar;
    auto *indicator = new ClaudeAccountIndicator(*session, &scenes, &bar);
    bar.resize(400, 30);
    bar.show();
    indicator->click();
    settle();
    auto *help = qobject_cast<QLabel *>(QApplication::activePopupWidget()
                                            ? QApplication::activePopupWidget()->findChild<QLabel *>(
                                                  QStringLiteral("claudeAccountHelp"))
                                            : nullptr);
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->text(), QStringLiteral("Claude CLI: Sign in with the Claude CLI.\nSign in under Settings › "
                                           "Accounts."));
    QApplication::activePopupWidget()->close();
    settle();
}

} // namespace
} // namespace quorl
