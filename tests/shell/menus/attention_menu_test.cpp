#include "app/attention_center.h"
#include "app/conversations/conversation_runtime.h"
#include "app/desktop_root_fixture.h"
#include "app/model/app_shared.h"
#include "app/recent_projects.h"
#include "shell/menus/attention_menu.h"
#include "shell/tray/attention_menu_model.h"
#include "shell/tray/attention_tray.h"

#include <QAction>
#include <QCoreApplication>
#include <QSystemTrayIcon>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using AttentionKind = AttentionItem::Kind;

AttentionItem item(std::string title, AttentionKind kind, std::optional<std::string> detail = std::nullopt,
                   std::string project = "/p")
{
    return {QUuid::createUuid(), std::move(title), std::move(project), kind, std::move(detail)};
}

TEST(AttentionMenuLabelTable, ShowsTheCountWithTheSymbolOfTheMostPressingKind)
{
    struct Case {
        const char *name;
        std::vector<AttentionItem> items;
        AttentionMenuLabel label;
    };
    const std::vector<Case> cases{
        {"none", {}, {"bubble.left.and.bubble.right", std::nullopt}},
        {"all finished",
         {item("a", AttentionKind::finished), item("b", AttentionKind::finished), item("c", AttentionKind::finished)},
         {"bubble.left.and.bubble.right.fill", 3}},
        {"one question among them",
         {item("a", AttentionKind::question), item("b", AttentionKind::finished), item("c", AttentionKind::finished)},
         {"hand.raised.fill", 3}},
        {"one question", {item("a", AttentionKind::question)}, {"hand.raised.fill", 1}},
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(AttentionMenuLabel::of(testCase.items), testCase.label) << testCase.name;
}

class AttentionMenuContents : public ::testing::Test, protected testing::DesktopRootFixture {
protected:
    std::shared_ptr<ConversationRuntime> listed(const std::string &title, const std::string &project)
    {
        return listConversation(*root, title, project);
    }

    static std::vector<std::string> lines(const std::vector<AttentionMenuEntry> &entries)
    {
        std::vector<std::string> result;
        for (const AttentionMenuEntry &entry : entries) {
            switch (entry.kind) {
            case AttentionMenuEntry::Kind::header:
                result.push_back("# " + entry.text);
                break;
            case AttentionMenuEntry::Kind::text:
                result.push_back("(" + entry.text + ")");
                break;
            case AttentionMenuEntry::Kind::separator:
                result.push_back("---");
                break;
            case AttentionMenuEntry::Kind::button:
                result.push_back(entry.text + (entry.symbol.empty() ? "" : " [" + entry.symbol + "]"));
                break;
            }
        }
        return result;
    }

    const AttentionMenuEntry &button(const std::vector<AttentionMenuEntry> &entries, const std::string &text)
    {
        for (const AttentionMenuEntry &entry : entries)
            if (entry.text == text)
                return entry;
        throw std::runtime_error("no menu entry " + text);
    }
};

TEST_F(AttentionMenuContents, ListsProjectsThenWaitingConversationsGroupedByProject)
{
    EXPECT_EQ(lines(attentionMenuEntries(*root, {}, [] {})),
              (std::vector<std::string>{"(No project open)", "(No conversation needs you)", "---", "Open Quorl",
                                        "Quit Quorl"}));

    const fs::path site = makeProject("site");
    const fs::path tools = makeProject("tools");
    AppModel *siteSession = root->openSession(site);
    ASSERT_NE(root->openSession(tools), nullptr);
    siteSession->setWindowCount(1);
    testing::replaceRecentProjects(*root, {RecentProject(site.string())});

    Approval ask;
    ask.id = QUuid::createUuid();
    ask.title = "Run";
    ask.detail = JSONValue::makeObject({{"command", "make test"}});
    listed("Build", site.string())->setApprovals({ask});
    listed("Docs", site.string())->setNeedsAttention(true);
    Approval bare;
    bare.id = QUuid::createUuid();
    listed("Untitled ask", (home / "elsewhere").string())->setApprovals({bare});
    listed("Release", tools.string())->setTurnID("turn");

    const std::vector<AttentionItem> items = AttentionItem::items(root->conversations());
    const std::vector<AttentionMenuEntry> entries = attentionMenuEntries(*root, items, [] {});
    EXPECT_EQ(lines(entries), (std::vector<std::string>{
                                  "# Projects",
                                  "site \u00b7 2 need you",
                                  "tools \u00b7 1 working",
                                  "# site",
                                  "Build \u00b7 Allow: make test [hand.raised]",
                                  "Docs \u00b7 finished [checkmark.circle]",
                                  "# elsewhere",
                                  "Untitled ask \u00b7  [hand.raised]",
                                  "---",
                                  "Open Quorl",
                                  "Quit Quorl",
                              }));
}

TEST_F(AttentionMenuContents, ChoosingAnEntryFocusesItsProjectOrConversation)
{
    const fs::path site = makeProject("site");
    AppModel *session = root->openSession(site);
    session->setWindowCount(1);
    auto docs = listed("Docs", site.string());
    docs->setNeedsAttention(true);
    std::vector<fs::path> opened;
    root->shared().openProjectWindow = [&](const fs::path &folder, std::optional<WorkspaceSection>) {
        opened.push_back(folder);
    };

    int quits = 0;
    const auto entries = attentionMenuEntries(*root, AttentionItem::items(root->conversations()), [&] { ++quits; });
    button(entries, "site \u00b7 1 needs you").action();
    EXPECT_EQ(opened, std::vector<fs::path>{site});
    button(entries, "Docs \u00b7 finished").action();
    EXPECT_EQ(session->selection(), docs->id());
    EXPECT_EQ(session->section(), WorkspaceSection::conversations);
    EXPECT_EQ(opened.size(), 2u);

    // The menu's actions outlive nothing: without the model they do nothing.
    root.reset();
    button(entries, "Open Quorl").action();
    EXPECT_EQ(opened.size(), 2u);
    // Quitting is the application's, not the model's: it asks its guard
    // whether a model is left or not.
    button(entries, "Quit Quorl").action();
    EXPECT_EQ(quits, 1);
}

TEST_F(AttentionMenuContents, OpenQuorlFallsBackFromTheFirstProjectToTheLauncherToTheWorkspace)
{
    int launchers = 0;
    int reveals = 0;
    root->revealWorkspace = [&] { ++reveals; };
    openQuorl(*root);
    EXPECT_EQ(std::make_pair(launchers, reveals), std::make_pair(0, 1));

    root->shared().showLauncher = [&] { ++launchers; };
    openQuorl(*root);
    EXPECT_EQ(std::make_pair(launchers, reveals), std::make_pair(1, 1));

    const fs::path site = makeProject("site");
    AppModel *session = root->openSession(site);
    int siteReveals = 0;
    session->revealWorkspace = [&] { ++siteReveals; };
    openQuorl(*root);
    EXPECT_EQ(std::make_tuple(launchers, reveals, siteReveals), std::make_tuple(1, 1, 1));
    EXPECT_EQ(desktop.activations, 4);
}

TEST_F(AttentionMenuContents, TheTrayMenuFollowsTheItems)
{
    int quits = 0;
    AttentionTray tray(*root, *root->shared().attention, [&] { ++quits; });
    auto texts = [&] {
        std::vector<std::string> result;
        for (QAction *action : tray.menu()->actions())
            result.push_back(action->isSeparator() ? "---" : action->text().toStdString());
        return result;
    };
    EXPECT_EQ(texts(), (std::vector<std::string>{"No project open", "No conversation needs you", "---", "Open Quorl",
                                                 "Quit Quorl"}));
    tray.menu()->actions().back()->trigger();
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(AttentionTray::toolTip(tray.label()), QStringLiteral("Quorl"));
    // Without a tray nothing is shown and the setting stays as it is.
    EXPECT_EQ(tray.shown(), QSystemTrayIcon::isSystemTrayAvailable());
    EXPECT_TRUE(root->settings().showInMenuBar);
    AppSettings settings = root->settings();
    settings.showInMenuBar = false;
    root->setSettings(settings);
    QCoreApplication::processEvents();
    EXPECT_FALSE(tray.shown());
    settings.showInMenuBar = true;
    root->setSettings(settings);
    QCoreApplication::processEvents();
    EXPECT_EQ(tray.shown(), QSystemTrayIcon::isSystemTrayAvailable());

    auto docs = listed("Docs", (home / "site").string());
    docs->setNeedsAttention(true);
    auto plan = listed("Plan", (home / "site").string());
    plan->setNeedsAttention(true);
    QCoreApplication::processEvents();
    clock.advance(AttentionCenter::debounce);
    QCoreApplication::processEvents();
    EXPECT_EQ(texts(), (std::vector<std::string>{"No project open", "---", "site", "Docs \u00b7 finished",
                                                 "Plan \u00b7 finished", "---", "Open Quorl", "Quit Quorl"}));
    EXPECT_FALSE(tray.menu()->actions().at(0)->isEnabled());
    EXPECT_FALSE(tray.menu()->actions().at(2)->isEnabled());
    EXPECT_TRUE(tray.menu()->actions().at(3)->isEnabled());
    EXPECT_EQ(tray.label(), (AttentionMenuLabel{"bubble.left.and.bubble.right.fill", 2}));
    EXPECT_EQ(AttentionTray::toolTip(tray.label()), QStringLiteral("Quorl: 2 conversations need you"));
}

} // namespace
} // namespace quorl
