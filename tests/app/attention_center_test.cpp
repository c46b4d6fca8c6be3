#include "app_model_fixture.h"

#include "app/attention_center.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_shared.h"
#include "support/fake_desktop.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using AttentionKind = AttentionItem::Kind;

Approval titledApproval(std::string title, JSONValue detail = JSONValue::makeObject(), std::vector<JSONValue> questions = {},
                  std::optional<std::string> heldBy = std::nullopt)
{
    Approval made;
    made.id = QUuid::createUuid();
    made.title = std::move(title);
    made.detail = std::move(detail);
    made.questions = std::move(questions);
    made.heldBy = std::move(heldBy);
    return made;
}

JSONValue attentionQuestion(JSONValue text)
{
    return JSONValue::makeObject({{"question", std::move(text)}});
}

JSONValue command(const std::string &text)
{
    return JSONValue::makeObject({{"command", text}});
}

class Attention : public ::testing::Test, protected testing::AppModelFixture {
protected:
    testing::FakeNotifications notifier;
    testing::FakePresence desktop;
    std::unique_ptr<AppModel> root;

    Attention()
    {
        notifications = &notifier;
        presence = &desktop;
    }

    std::shared_ptr<ConversationRuntime> conversation(const std::string &title, const std::string &project = "/p")
    {
        Conversation record = Conversation::create(Provider::claude, project, clock.now());
        record.title = title;
        return std::make_shared<ConversationRuntime>(record, clock);
    }

    AttentionCenter &center() { return *root->shared().attention; }

    void start(const RuntimeList &runtimes)
    {
        root = makeRoot();
        root->shared().setConversations(runtimes);
        settle();
    }

    // The watched changes are compared once the event loop sees them; the
    // refresh follows 150 ms after the last one.
    void settle()
    {
        QCoreApplication::processEvents();
        clock.advance(AttentionCenter::debounce);
    }

    static std::vector<std::string> identifiers(const std::vector<DesktopNotification> &posted)
    {
        std::vector<std::string> result;
        for (const auto &notification : posted)
            result.push_back(notification.identifier);
        return result;
    }

    static std::string text(const QUuid &id) { return id.toString(QUuid::WithoutBraces).toUpper().toStdString(); }
};

TEST_F(Attention, BuildsOneItemPerWaitingConversationByTheQuestionRules)
{
    struct Case {
        const char *name;
        Approvals approvals;
        bool needsAttention;
        bool busy;
        std::optional<AttentionKind> kind;
        std::optional<std::string> detail;
    };
    const std::vector<Case> cases{
        {"held first, free second", {titledApproval("Held", command("rm"), {}, "planner"), titledApproval("Free", command("ls"))},
         false, false, AttentionKind::question, "Allow: ls"},
        {"question text first", {titledApproval("Ask", command("ls"), {attentionQuestion("Which one?")})}, false, false,
         AttentionKind::question, "Which one?"},
        {"a number is no question text", {titledApproval("Ask", command("make"), {attentionQuestion(7)})}, false, false,
         AttentionKind::question, "Allow: make"},
        {"a number as command", {titledApproval("Run it", JSONValue::makeObject({{"command", 3}}), {attentionQuestion(7)})}, false,
         false, AttentionKind::question, "Run it"},
        {"first line only", {titledApproval("Ask", {}, {attentionQuestion("One\nTwo\nThree")})}, false, false, AttentionKind::question, "One"},
        {"an empty text stays empty", {titledApproval("", {})}, false, false, AttentionKind::question, ""},
        {"a question wins over a finished reply", {titledApproval("Ask", command("ls"))}, true, false, AttentionKind::question,
         "Allow: ls"},
        {"a question counts while busy", {titledApproval("Ask", command("ls"))}, false, true, AttentionKind::question, "Allow: ls"},
        {"finished", {}, true, false, AttentionKind::finished, std::nullopt},
        {"busy suppresses finished", {}, true, true, std::nullopt, std::nullopt},
        {"every titledApproval held, finished", {titledApproval("Held", command("rm"), {}, "planner")}, true, false,
         AttentionKind::finished, std::nullopt},
        {"every titledApproval held, nothing else", {titledApproval("Held", command("rm"), {}, "planner")}, false, false,
         std::nullopt, std::nullopt},
        {"nothing at all", {}, false, false, std::nullopt, std::nullopt},
    };
    for (const Case &testCase : cases) {
        auto runtime = conversation("Title", "/home/p");
        Conversation record = runtime->record();
        record.workflowProject = "/home/w";
        runtime->setRecord(record);
        runtime->setApprovals(testCase.approvals);
        runtime->setNeedsAttention(testCase.needsAttention);
        if (testCase.busy)
            runtime->setTurnID("turn-1");
        const std::vector<AttentionItem> items = AttentionItem::items({runtime});
        if (!testCase.kind) {
            EXPECT_TRUE(items.empty()) << testCase.name;
            continue;
        }
        ASSERT_EQ(items.size(), 1u) << testCase.name;
        EXPECT_EQ(items[0], (AttentionItem{runtime->id(), "Title", "/home/w", *testCase.kind, testCase.detail}))
            << testCase.name;
    }
}

TEST_F(Attention, SortsQuestionsFirstThenTitlesByCodePointKeepingTiesInListOrder)
{
    auto asking = [&](const std::string &title, const std::string &project) {
        auto runtime = conversation(title, project);
        runtime->setApprovals({titledApproval("Ask", command("ls"))});
        return runtime;
    };
    auto finished = [&](const std::string &title, const std::string &project) {
        auto runtime = conversation(title, project);
        runtime->setNeedsAttention(true);
        return runtime;
    };
    // "é" composed and decomposed compare as one text, so the later stays
    // after the earlier.
    const RuntimeList runtimes{asking("Beta", "/q"),     finished("alpha", "/p"),         asking("Alpha", "/p"),
                               finished("Same", "/p"),   finished("Same", "/q"),          finished("caf\u00e9", "/q"),
                               finished("cafe\u0301", "/p"), finished("Zed", "/p")};
    std::vector<std::pair<std::string, std::string>> order;
    const std::vector<AttentionItem> items = AttentionItem::items(runtimes);
    for (const AttentionItem &item : items)
        order.emplace_back(item.title, item.project);
    const std::vector<std::pair<std::string, std::string>> expected{
        {"Alpha", "/p"}, {"Beta", "/q"},          {"Same", "/p"},           {"Same", "/q"},
        {"Zed", "/p"},   {"alpha", "/p"},         {"caf\u00e9", "/q"},      {"cafe\u0301", "/p"}};
    EXPECT_EQ(order, expected);

    const std::vector<AttentionItem::Group> groups = AttentionItem::grouped(items);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].project, "/p");
    EXPECT_EQ(groups[0].items.size(), 5u);
    EXPECT_EQ(groups[0].items[1].title, "Same");
    EXPECT_EQ(groups[1].project, "/q");
    EXPECT_EQ(groups[1].items.front().title, "Beta");
}

TEST_F(Attention, AnnouncesEachConversationOncePerKind)
{
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    auto item = [](const QUuid &id, AttentionKind kind) { return AttentionItem{id, "T", "/p", kind, std::nullopt}; };
    struct Round {
        const char *name;
        std::vector<AttentionItem> items;
        std::vector<std::pair<QUuid, AttentionKind>> fresh;
    };
    const std::vector<Round> rounds{
        {"first sight", {item(a, AttentionKind::question), item(b, AttentionKind::finished)},
         {{a, AttentionKind::question}, {b, AttentionKind::finished}}},
        {"seen again", {item(a, AttentionKind::question), item(b, AttentionKind::finished)}, {}},
        {"question turns into finished", {item(b, AttentionKind::finished), item(a, AttentionKind::finished)}, {{a, AttentionKind::finished}}},
        {"a leaves", {item(b, AttentionKind::finished)}, {}},
        {"a comes back", {item(a, AttentionKind::finished), item(b, AttentionKind::finished)}, {{a, AttentionKind::finished}}},
        {"both leave", {}, {}},
        {"b comes back", {item(b, AttentionKind::finished)}, {{b, AttentionKind::finished}}},
    };
    AttentionAnnouncer announcer;
    for (const Round &round : rounds) {
        std::vector<std::pair<QUuid, AttentionKind>> fresh;
        for (const AttentionItem &announced : announcer.fresh(round.items))
            fresh.emplace_back(announced.id, announced.kind);
        EXPECT_EQ(fresh, round.fresh) << round.name;
        EXPECT_EQ(announcer.announced.size(), round.items.size()) << round.name;
    }
}

TEST_F(Attention, PostsOneNotificationPerFreshItemWithItsIdentifierTitleAndBody)
{
    auto asking = conversation("Fix login");
    asking->setApprovals({titledApproval("Ask", command("ls"), {attentionQuestion("Which branch?\nmain or dev")})});
    auto untold = conversation("Untold");
    untold->setApprovals({titledApproval("", {}, {})});
    auto done = conversation("Docs");
    done->setNeedsAttention(true);
    start({asking, untold, done});

    const std::vector<DesktopNotification> expected{
        {text(asking->id()) + ":q", "Fix login needs you", "Which branch?", text(asking->id())},
        {text(untold->id()) + ":q", "Untold needs you", "", text(untold->id())},
        {text(done->id()) + ":f", "Docs finished", "Waiting for you to read it", text(done->id())},
    };
    EXPECT_EQ(notifier.posted, expected);
    EXPECT_EQ(desktop.attentionRequests, 1);
    ASSERT_FALSE(desktop.badges.empty());
    EXPECT_EQ(desktop.badges.back(), 3);
    EXPECT_EQ(center().items().size(), 3u);

    // The question is answered and the reply finishes: announced again as
    // finished; the unchanged ones are not.
    asking->setApprovals({});
    asking->setNeedsAttention(true);
    settle();
    ASSERT_EQ(notifier.posted.size(), 4u);
    EXPECT_EQ(notifier.posted.back().identifier, text(asking->id()) + ":f");
    EXPECT_EQ(notifier.posted.back().title, "Fix login finished");
    EXPECT_EQ(desktop.attentionRequests, 2);

    // Nothing left: the badge is removed, not set to zero.
    for (const auto &runtime : {asking, untold, done}) {
        runtime->setApprovals({});
        runtime->setNeedsAttention(false);
    }
    settle();
    EXPECT_EQ(desktop.badges.back(), std::nullopt);
    EXPECT_TRUE(center().items().empty());
    EXPECT_EQ(notifier.posted.size(), 4u);
}

TEST_F(Attention, CountsItemsAsAnnouncedWhileNotificationsAreOffOrThePersonLooks)
{
    struct Case {
        const char *name;
        bool notifyWhenNeeded;
        bool front;
    };
    for (const Case &testCase : {Case{"notifications off", false, false}, Case{"application in front", true, true}}) {
        notifier.posted.clear();
        desktop = {};
        desktop.front = testCase.front;
        auto done = conversation("Docs");
        done->setNeedsAttention(true);
        root = makeRoot();
        AppSettings settings = root->settings();
        settings.notifyWhenNeeded = testCase.notifyWhenNeeded;
        root->setSettings(settings);
        root->shared().setConversations({done});
        settle();
        EXPECT_TRUE(notifier.posted.empty()) << testCase.name;
        EXPECT_EQ(desktop.attentionRequests, 0) << testCase.name;
        EXPECT_EQ(desktop.badges.back(), 1) << testCase.name;
        EXPECT_EQ(center().announcer().announced.size(), 1u) << testCase.name;

        // Turning notifications on or leaving the application later does
        // not announce what was already there.
        settings.notifyWhenNeeded = true;
        root->setSettings(settings);
        desktop.front = false;
        done->setTurnID("t");
        done->setTurnID(std::nullopt);
        settle();
        EXPECT_TRUE(notifier.posted.empty()) << testCase.name;
        EXPECT_EQ(desktop.badges.back(), 1) << testCase.name;
    }
}

TEST_F(Attention, DebouncesEachConversationOnItsWatchedValues)
{
    auto first = conversation("First");
    auto second = conversation("Second");
    start({first, second});
    const std::size_t settled = desktop.badges.size();
    // Both newly observed conversations refreshed once.
    EXPECT_EQ(settled, 2u + 1u);

    for (int change = 0; change < 50; ++change) {
        first->setClaudeActivity(ClaudeActivity{change % 2 == 0, "running", std::nullopt, {}, {}, {}});
        QCoreApplication::processEvents();
        clock.advance(2ms);
    }
    EXPECT_EQ(desktop.badges.size(), settled);
    clock.advance(AttentionCenter::debounce);
    EXPECT_EQ(desktop.badges.size(), settled + 1);

    first->setTurnID("a");
    second->setNeedsAttention(true);
    settle();
    EXPECT_EQ(desktop.badges.size(), settled + 3);

    // Fields outside the four, and assignments of equal values, refresh
    // nothing.
    first->setDraft("typing");
    first->setTurnID("a");
    second->setNeedsAttention(true);
    settle();
    clock.advance(1s);
    EXPECT_EQ(desktop.badges.size(), settled + 3);

    // A conversation no longer listed is no longer watched.
    root->shared().setConversations({second});
    settle();
    const std::size_t afterList = desktop.badges.size();
    first->setTurnID(std::nullopt);
    settle();
    EXPECT_EQ(desktop.badges.size(), afterList);
}

TEST_F(Attention, AClickFocusesItsConversationAndABadOrUnknownIdDoesNothing)
{
    const fs::path project = makeProject("site");
    auto waiting = conversation("Ask", project.string());
    waiting->setNeedsAttention(true);
    start({waiting});
    int opened = 0;
    root->shared().openProjectWindow = [&](const fs::path &folder, std::optional<WorkspaceSection> section) {
        ++opened;
        EXPECT_EQ(folder, project);
        EXPECT_EQ(section, std::nullopt);
    };

    for (const std::string &bad : std::vector<std::string>{"", "not a uuid", "{12345}", text(QUuid::createUuid())}) {
        notifier.click(bad);
        EXPECT_EQ(opened, 0) << bad;
        EXPECT_EQ(desktop.activations, 0) << bad;
        EXPECT_TRUE(root->shared().sessions().empty()) << bad;
    }

    notifier.click(notifier.posted.at(0).conversation);
    ASSERT_EQ(root->shared().sessions().size(), 1u);
    AppModel &session = *root->shared().sessions().front();
    EXPECT_EQ(session.selection(), waiting->id());
    EXPECT_EQ(session.section(), WorkspaceSection::conversations);
    EXPECT_EQ(opened, 1);
    EXPECT_GE(desktop.activations, 1);

    // Without its owner the centre ignores clicks.
    root->shared().attention->model = nullptr;
    notifier.click(notifier.posted.at(0).conversation);
    EXPECT_EQ(opened, 1);
}

} // namespace
} // namespace quorl
