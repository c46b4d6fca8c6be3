#include "app/agent_client_fixture.h"
#include "app/conversations/conversation_runtime.h"
#include "lifecycle/engine/engine_wiring.h"
#include "record/database/project_identity.h"
#include "record_builders.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

// A Claude developer conversation whose tool calls reach the real engine of
// the opened project, through the fake bridge.
class ReadRecordBridgeTest : public AgentClientTest {
protected:
    ReadRecordBridgeTest()
    {
        std::filesystem::create_directories(project);
        placeCurrentRecord(ProjectStore::databaseURL(state, ProjectIdentity::ensure(project)));
        lifecycle = &engines;
    }

    template<typename T>
    void add(T record, std::string_view leading)
    {
        record.id = fixedID(leading);
        runTask(session->record()->insert(std::move(record)));
    }

    EngineWiring engines;
    AppModel *session = nullptr;
};

JSONValue readCall(JSONValue arguments, int id)
{
    return requestStep("tool/call",
                       JSONValue::makeObject({{"conversationId", "$params.conversationId"},
                                              {"tool", "read_record"},
                                              {"arguments", std::move(arguments)},
                                              {"role", "developer"}}),
                       id);
}

TEST_F(ReadRecordBridgeTest, AnswersWithTheRecordTextAsAJSONString)
{
    FakePeerScript bridge(FakePeer::bridge);
    bridge.on("turn/start",
              FakeReaction::reply(JSONValue::makeObject(),
                                  {readCall(JSONValue::makeObject({{"kind", "item"}, {"id", "face"}}), 1),
                                   readCall(JSONValue::makeObject({{"kind", "epic"}, {"id", "Acc"}}), 2),
                                   readCall(JSONValue::makeObject({{"kind", "show"}, {"id", "00005b01"}}), 3),
                                   readCall(JSONValue::makeObject({{"kind", "item"}, {"name", "task"}}), 4),
                                   readCall(JSONValue::makeObject({{"kind", "epic"}, {"name", "Errand"}}), 5)}));
    usePeer(FakePeer::bridge, bridge);
    const Conversation saved = save(Provider::claude, ConversationRole::developer);
    makeRoot();
    session = root->openSession(project);
    ASSERT_TRUE(session);
    testing::runTask(session->recordSettled());
    ASSERT_TRUE(session->record());

    add(itemRecord("face"), "fa");
    for (int n = 1; n <= 11; ++n)
        add(itemRecord("Task " + std::to_string(n)), std::to_string(n));
    add(surfaceRecord("Web"), "5f");
    add(conversationRecord(), "c1");
    add(showRecord(fixedID("1"), fixedID("5f"), fixedID("c1"), "The list"), "5b01");
    for (int n = 1; n <= 13; ++n)
        add(epicRecord(n == 1 ? "Accounts" : "Epic " + std::to_string(n)), "e" + std::to_string(n));

    root->dispatchInput(*runtime(saved), message("Read the record", "MESSAGE-1"));
    ASSERT_TRUE(waitUntil([&] { return bridge.answer(5).has_value(); }));

    const auto error = [&bridge](int call) { return *(*bridge.answer(call))["error"]["message"].string(); };
    const auto result = [&bridge](int call) { return (*bridge.answer(call))["result"]; };
    EXPECT_TRUE(error(1).starts_with("read_record: no item id starts \u2018face\u2019. Items: \u2018Task 11\u2019 "
                                     + fixedIDText("11") + ", "))
        << error(1);
    EXPECT_TRUE(error(1).ends_with("\u2018face\u2019 " + fixedIDText("fa") + ". Ids are in this conversation\u2019s opening, in "
                                   "each tool\u2019s result and in read_record\u2019s text; the first 8 characters of "
                                   "one are enough."));
    EXPECT_TRUE(result(2).string() && result(2).string()->starts_with("# Epic: Accounts\n\n- id: " + fixedIDText("e1")));
    EXPECT_TRUE(result(3).string() && result(3).string()->starts_with("# Show " + fixedIDText("5b01")));
    std::string firstTen;
    for (int n = 1; n <= 10; ++n)
        firstTen += (n > 1 ? ", \u2018Task " : "\u2018Task ") + std::to_string(n) + "\u2019 " + fixedIDText(std::to_string(n));
    EXPECT_EQ(error(4), "read_record: \u2018task\u2019 matches 11 items; give the id of one: " + firstTen + ".");
    EXPECT_TRUE(error(5).starts_with("read_record: no epic is named \u2018Errand\u2019. Epics (the newest 12 of 13): "
                                     "\u2018Epic 13\u2019 " + fixedIDText("e13") + ", "))
        << error(5);
}

} // namespace
} // namespace quorl::testing
