#include "app/agents/codex_history.h"
#include "core/quorl_error.h"
#include "core/rpc/rpc_process.h"
#include "fake_peer_script.h"
#include "support/json_value_printer.h"
#include "support/manual_clock.h"
#include "support/run_task.h"

namespace quorl {
namespace {

using testing::FakeReaction;

JSONValue turn(const char *id, const char *status = "completed")
{
    return JSONValue::makeObject(
        {{"id", id}, {"status", status}, {"itemsView", "full"}, {"items", JSONValue::makeArray()}});
}

JSONValue codexPage(std::vector<JSONValue> turns, JSONValue nextCursor)
{
    return JSONValue::makeObject({{"data", JSONValue(JSONValue::Array(turns))}, {"nextCursor", nextCursor}});
}

const JSONValue pagedThread = JSONValue::decode(R"({"thread": {"id": "T1", "historyMode": "paginated",
    "status": {"type": "idle"}, "updatedAt": 1800000000}})");

class CodexHistoryTest : public ::testing::Test {
protected:
    CodexHistoryTest() { codex.option("requireInitialized", false); }
    ~CodexHistoryTest() override { connection.close(); }

    CodexHistory read()
    {
        codex.start(connection);
        return testing::runTask(CodexHistory::read(connection, "T1"));
    }
    std::string failure()
    {
        try {
            read();
        } catch (...) {
            return errorDescription(std::current_exception());
        }
        return {};
    }
    void pages(const std::vector<JSONValue> &replies)
    {
        for (const JSONValue &reply : replies)
            codex.on("thread/turns/list", FakeReaction::reply(reply));
    }

    testing::ManualClock clock;
    RPCProcess connection{clock};
    testing::FakePeerScript codex{testing::FakePeer::codex};
};

TEST_F(CodexHistoryTest, ReadsAThreadWholeWhenItsTurnsAreNotPaged)
{
    const JSONValue whole = JSONValue::makeObject(
        {{"thread", JSONValue::makeObject({{"id", "T1"}, {"turns", JSONValue::makeArray({turn("U1"), turn("U2")})}})}});
    codex.on("thread/read", FakeReaction::reply(JSONValue::decode(R"({"thread": {"status": {"type": "idle"}}})")))
        .on("thread/read", FakeReaction::reply(whole));
    const CodexHistory history = read();
    EXPECT_EQ(history.thread, whole["thread"]);
    EXPECT_EQ(history.turnIDs(), (std::vector<std::string>{"U1", "U2"}));

    const std::vector<JSONValue> reads = codex.received("thread/read");
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_EQ(reads[0]["params"], JSONValue::makeObject({{"threadId", "T1"}, {"includeTurns", false}}));
    EXPECT_EQ(reads[1]["params"], JSONValue::makeObject({{"threadId", "T1"}, {"includeTurns", true}}));
    EXPECT_TRUE(codex.received("thread/turns/list").empty());
}

TEST_F(CodexHistoryTest, FollowsEveryCursorOfAPagedThread)
{
    codex.on("thread/read", FakeReaction::reply(pagedThread));
    pages({codexPage({turn("U1"), turn("U2")}, "c1"), codexPage({}, "c2"), codexPage({turn("U3", "inProgress")}, nullptr)});
    const CodexHistory history = read();
    EXPECT_EQ(history.thread, pagedThread["thread"]);
    EXPECT_EQ(history.turnIDs(), (std::vector<std::string>{"U1", "U2", "U3"}));

    const std::vector<JSONValue> lists = codex.received("thread/turns/list");
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0]["params"], JSONValue::decode(R"({"threadId": "T1", "limit": 100, "sortDirection": "asc",
        "itemsView": "full"})"));
    EXPECT_EQ(lists[1]["params"]["cursor"], JSONValue("c1"));
    EXPECT_EQ(lists[2]["params"]["cursor"], JSONValue("c2"));
}

TEST_F(CodexHistoryTest, RefusesHistoriesThatDoNotAddUp)
{
    const std::string changed = "Codex history changed or was incomplete while loading. Reload it before changing history.";
    JSONValue summaryTurn = turn("U2");
    summaryTurn.set("itemsView", "summary");
    struct Case {
        const char *name;
        std::vector<JSONValue> reads;
        std::vector<JSONValue> pages;
        std::string failure;
    };
    const std::vector<Case> cases{
        {"another thread", {JSONValue::decode(R"({"thread": {"id": "T9"}})")}, {},
         "Codex returned history for a different conversation."},
        {"whole read of another thread", {JSONValue::decode(R"({"thread": {}})"), JSONValue::decode(R"({"thread": {"id": "T9", "turns": []}})")},
         {}, "Codex returned an incomplete history response."},
        {"whole read without turns", {JSONValue::decode(R"({"thread": {"id": "T1"}})")}, {},
         "Codex returned an incomplete history response."},
        {"page without a cursor key", {pagedThread}, {JSONValue::decode(R"({"data": []})")},
         "Codex returned an incomplete history page."},
        {"page without data", {pagedThread}, {JSONValue::decode(R"({"nextCursor": null})")},
         "Codex returned an incomplete history page."},
        {"turn repeated on a later page", {pagedThread}, {codexPage({turn("U1")}, "c1"), codexPage({turn("U1")}, nullptr)}, changed},
        {"turn without full items", {pagedThread}, {codexPage({turn("U1"), summaryTurn}, nullptr)}, changed},
        {"turn without an id", {pagedThread}, {codexPage({JSONValue::makeObject({{"itemsView", "full"}, {"items", JSONValue::makeArray()}})}, nullptr)},
         changed},
        {"cursor seen before", {pagedThread}, {codexPage({}, "c1"), codexPage({}, "c1")}, "Codex returned an invalid history cursor."},
        {"empty cursor", {pagedThread}, {codexPage({}, "")}, "Codex returned an invalid history cursor."},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        connection.close();
        codex = testing::FakePeerScript(testing::FakePeer::codex);
        codex.option("requireInitialized", false);
        for (const JSONValue &reply : test.reads)
            codex.on("thread/read", FakeReaction::reply(reply));
        pages(test.pages);
        EXPECT_EQ(failure(), test.failure);
    }
}

TEST_F(CodexHistoryTest, PassesOnTheAgentsOwnError)
{
    codex.on("thread/read", FakeReaction::failure(-32600, "thread not found: T1"));
    EXPECT_EQ(failure(), "thread not found: T1");
}

TEST_F(CodexHistoryTest, ReadsAtMostAThousandPages)
{
    for (bool lastPageEnds : {true, false}) {
        SCOPED_TRACE(lastPageEnds ? "the last page ends the history" : "the last page names another");
        connection.close();
        codex = testing::FakePeerScript(testing::FakePeer::codex);
        codex.option("requireInitialized", false).on("thread/read", FakeReaction::reply(pagedThread));
        std::vector<JSONValue> replies;
        for (int index = 1; index < CodexHistory::pageLimit; ++index)
            replies.push_back(codexPage({}, "c" + std::to_string(index)));
        replies.push_back(codexPage({turn("U1")}, lastPageEnds ? JSONValue() : JSONValue("c-last")));
        pages(replies);
        if (lastPageEnds)
            EXPECT_EQ(read().turnIDs(), std::vector<std::string>{"U1"});
        else
            EXPECT_EQ(failure(), "Codex history exceeded the page limit. No partial history was applied.");
        EXPECT_EQ(codex.received("thread/turns/list").size(), static_cast<std::size_t>(CodexHistory::pageLimit));
    }
}

TEST(CodexHistory, IsSettledOnlyWhenTheThreadRestsAndEveryTurnEnded)
{
    struct Case {
        const char *status;
        std::vector<JSONValue> turns;
        bool settled;
    };
    JSONValue noStatus = turn("U3");
    noStatus.set("status", nullptr);
    const std::vector<Case> cases{
        {"idle", {turn("U1"), turn("U2", "interrupted"), turn("U3", "failed")}, true},
        {"notLoaded", {}, true},
        {"active", {turn("U1")}, false},
        {"idle", {turn("U1"), turn("U2", "inProgress")}, false},
        {"idle", {noStatus}, false},
    };
    for (const Case &test : cases) {
        const CodexHistory history{JSONValue::makeObject({{"status", JSONValue::makeObject({{"type", test.status}})}}),
                                   test.turns};
        EXPECT_EQ(history.settled(), test.settled) << test.status << " with " << test.turns.size() << " turns";
    }
    EXPECT_EQ((CodexHistory{JSONValue(), {turn("U1"), JSONValue::makeObject({{"id", 4}}), turn("U2")}}).turnIDs(),
              (std::vector<std::string>{"U1", "U2"}));
}

} // namespace
} // namespace quorl
