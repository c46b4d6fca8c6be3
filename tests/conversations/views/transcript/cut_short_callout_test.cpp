#include "app/agent_client_fixture.h"
#include "app/app_log.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_shared.h"
#include "conversations/views/transcript/cut_short_callout.h"
#include "core/json/state_json.h"
#include "core/time/internet_date.h"
#include "support/wait_until.h"
#include "widgets/text/symbol_view.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <map>
#include <set>

namespace quorl::testing {
namespace {

using Reason = CutShortMark::Reason;

class CutShortCalloutTest : public AgentClientTest {
protected:
    const QTimeZone london{"Europe/London"};
    const QLocale british{QLocale::English, QLocale::UnitedKingdom};
    const Date at = *parseInternetDate("2026-03-05T14:07:09Z");

    // Three listed conversations and a mark on each, the middle one newest;
    // and a mark of a conversation that no longer exists.
    void markThree()
    {
        bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject()));
        usePeer(FakePeer::bridge, bridge);
        for (const char *title : {"Checkout", "Search", "Onboarding"})
            titles[save(Provider::claude).id] = title;
        makeRoot();
        for (const auto &runtime : root->conversations()) {
            Conversation record = runtime->record();
            record.title = titles.at(runtime->id());
            runtime->setRecord(record);
            listed.push_back(runtime->id());
        }
        root->markCutShort(listed[0], Reason::restart, std::nullopt, at - std::chrono::hours(2));
        root->markCutShort(listed[1], Reason::error, "Claude disconnected with unfinished work", at);
        root->markCutShort(listed[2], Reason::limit, std::nullopt, at - std::chrono::hours(1));
        root->markCutShort(QUuid::createUuid(), Reason::restart, std::nullopt, at + std::chrono::hours(1));
    }

    static std::vector<QWidget *> rows(const CutShortCallout &callout)
    {
        std::vector<QWidget *> found;
        for (QWidget *row : callout.findChildren<QWidget *>(QStringLiteral("row")))
            if (!row->isHidden())
                found.push_back(row);
        return found;
    }
    static QString text(const QWidget &row, const char *name)
    {
        return row.findChild<QLabel *>(QString::fromLatin1(name))->text();
    }
    // A rebuild runs on the event loop, and the rows it adds to the shown
    // callout are shown on a later turn of it.
    static void settle()
    {
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::map<QUuid, std::string> titles;
    std::vector<QUuid> listed;
    FakePeerScript bridge{FakePeer::bridge};
};

TEST_F(CutShortCalloutTest, ListsTheMarksNewestFirstWithTheirLines)
{
    markThree();
    QWidget sidebar;
    CutShortCallout &callout = *new CutShortCallout(*root, british, london, &sidebar);
    settle();
    EXPECT_FALSE(callout.isHidden());
    EXPECT_EQ(callout.findChild<QLabel *>(QStringLiteral("count"))->text(), QStringLiteral("3 cut short"));
    EXPECT_EQ(callout.findChild<SymbolView *>(QStringLiteral("symbol"))->name(), QStringLiteral("pause.circle"));
    EXPECT_EQ(callout.findChild<QPushButton *>(QStringLiteral("resumeAll"))->text(), QStringLiteral("Resume all"));

    const std::vector<QWidget *> shown = rows(callout);
    ASSERT_EQ(shown.size(), 3u);
    const std::pair<QUuid, const char *> expected[] = {
        {listed[1], "Ended in an error (5 Mar 2026, 14:07) \u2014 Claude disconnected with unfinished work"},
        {listed[2], "Usage limit (5 Mar 2026, 13:07)"},
        {listed[0], "Quorl was closed while it ran (5 Mar 2026, 12:07)"},
    };
    for (std::size_t index = 0; index < shown.size(); ++index) {
        const auto &[id, line] = expected[index];
        EXPECT_EQ(shown[index]->property("conversation").toUuid(), id);
        EXPECT_EQ(text(*shown[index], "title"), QString::fromStdString(titles.at(id)));
        EXPECT_EQ(text(*shown[index], "line"), QString::fromUtf8(line));
        EXPECT_EQ(shown[index]->findChild<QPushButton *>(QStringLiteral("resume"))->text(), QStringLiteral("Resume"));
        auto *dismiss = shown[index]->findChild<QAbstractButton *>(QStringLiteral("dismiss"));
        EXPECT_EQ(dismiss->toolTip(), QStringLiteral("Leave it; do not resume"));
        EXPECT_EQ(dismiss->accessibleName(), QStringLiteral("Dismiss"));
    }

    // However narrow the sidebar, a title keeps to one line and a summary
    // to two.
    for (const char *name : {"title", "line"}) {
        QLabel *label = shown[0]->findChild<QLabel *>(QString::fromLatin1(name));
        const int lines = std::string_view(name) == "title" ? 1 : 2;
        EXPECT_EQ(label->heightForWidth(60), lines * label->fontMetrics().lineSpacing()) << name;
    }

    // Dismissing sends nothing and the row goes; the last mark gone hides
    // the whole notice.
    shown[1]->findChild<QAbstractButton *>(QStringLiteral("dismiss"))->click();
    settle();
    EXPECT_EQ(rows(callout).size(), 2u);
    EXPECT_EQ(callout.findChild<QLabel *>(QStringLiteral("count"))->text(), QStringLiteral("2 cut short"));
    root->dismissCutShort(listed[0]);
    root->dismissCutShort(listed[1]);
    settle();
    EXPECT_TRUE(callout.isHidden());
    EXPECT_TRUE(bridge.received("turn/start").empty());
    EXPECT_EQ(root->log().tail(50).find("Resumed or re-sent: "), std::string::npos);
}

TEST_F(CutShortCalloutTest, ResumeAllSendsEveryPromptThroughTheBridgeNewestFirst)
{
    markThree();
    QWidget sidebar;
    CutShortCallout &callout = *new CutShortCallout(*root, british, london, &sidebar);
    settle();
    callout.findChild<QPushButton *>(QStringLiteral("resumeAll"))->click();
    ASSERT_TRUE(waitUntil([&] { return bridge.received("turn/start").size() == 3; }));

    const std::vector<JSONValue> turns = bridge.received("turn/start");
    const std::pair<QUuid, Reason> expected[] = {
        {listed[1], Reason::error}, {listed[2], Reason::limit}, {listed[0], Reason::restart}};
    std::set<std::string> ids;
    for (std::size_t index = 0; index < turns.size(); ++index) {
        const JSONValue &params = turns[index]["params"];
        const auto &[conversation, reason] = expected[index];
        EXPECT_EQ(params["conversationId"].string(), uppercaseUUID(conversation));
        EXPECT_EQ(params["text"].string(), (CutShortMark{reason, at, std::nullopt, std::nullopt}).resumePrompt());
        const std::string id = params["messageId"].string().value_or("");
        EXPECT_FALSE(QUuid::fromString(QString::fromStdString(id)).isNull()) << id;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 3u);
    // Only the mark of the conversation that no longer exists is left.
    EXPECT_EQ(root->shared().cutShort().size(), 1u);
    EXPECT_TRUE(root->cutShortConversations().empty());
    settle();
    EXPECT_TRUE(callout.isHidden());
}

TEST_F(CutShortCalloutTest, ResumeOfOneRowSendsOnlyItsConversation)
{
    markThree();
    QWidget sidebar;
    CutShortCallout &callout = *new CutShortCallout(*root, british, london, &sidebar);
    settle();
    rows(callout)[2]->findChild<QPushButton *>(QStringLiteral("resume"))->click();
    ASSERT_TRUE(waitUntil([&] { return !bridge.received("turn/start").empty(); }));
    EXPECT_EQ(bridge.onlyParams("turn/start")["conversationId"].string(), uppercaseUUID(listed[0]));
    EXPECT_FALSE(root->shared().cutShort().contains(listed[0]));
    EXPECT_EQ(root->cutShortConversations().size(), 2u);
    EXPECT_NE(root->log().tail(50).find("Resumed or re-sent: " + titles.at(listed[0])), std::string::npos);
}

TEST_F(CutShortCalloutTest, WithoutMarksTheCalloutTakesNoRoom)
{
    makeRoot();
    QWidget sidebar;
    CutShortCallout &callout = *new CutShortCallout(*root, british, london, &sidebar);
    settle();
    EXPECT_TRUE(callout.isHidden());
    EXPECT_TRUE(rows(callout).empty());
}

} // namespace
} // namespace quorl::testing
