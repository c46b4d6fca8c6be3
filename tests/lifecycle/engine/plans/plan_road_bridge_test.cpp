#include "lifecycle/engine/engine_wiring.h"

#include "app/agent_client_fixture.h"
#include "app/conversations/conversation_runtime.h"
#include "lifecycle/engine/record/lifecycle_record_text.h"
#include "record/types/epic.h"
#include "record/types/event.h"
#include "record/queries/history_queries.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/queries/person_queries.h"
#include "record/operations/plan_operations.h"
#include "record/database/project_identity.h"
#include "record/types/role_conversation.h"
#include "record/queries/work_queries.h"
#include "record_builders.h"
#include "support/run_task.h"
#include "support/wait_until.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

JSONValue json(std::string_view text)
{
    return JSONValue::decode(text);
}

// The planner and the coordinator are agents behind the fake bridge whose
// tool calls reach the real engine of the opened project.
class PlanRoadBridgeTest : public AgentClientTest {
protected:
    PlanRoadBridgeTest()
    {
        std::filesystem::create_directories(project);
        placeCurrentRecord(ProjectStore::databaseURL(state, ProjectIdentity::ensure(project)));
        lifecycle = &engines;
    }

    template<typename T>
    T add(T record, std::string_view leading)
    {
        record.id = fixedID(leading);
        return runTask(session->record()->insert(std::move(record)));
    }
    static JSONValue toolCall(const std::string &tool, std::string_view arguments, int call, const std::string &role)
    {
        return requestStep("tool/call",
                           JSONValue::makeObject({{"conversationId", "$params.conversationId"},
                                                  {"tool", tool},
                                                  {"arguments", json(arguments)},
                                                  {"role", role},
                                                  {"subject", "$params.subject"}}),
                           call);
    }

    EngineWiring engines;
    AppModel *session = nullptr;
};

TEST_F(PlanRoadBridgeTest, APlanIsWrittenSubmittedSignedOffAndReplanned)
{
    const std::string plan = R"({"epic": {"title": "Printing", "paragraph": "Print pages."},
        "phases": [{"name": "Core", "proves": "it prints"}],
        "stories": [{"title": "Dialog", "focus": "the dialog", "phase": "Core", "item_id": ")" + fixedIDText("5701") + R"("},
                    {"title": "Preview", "focus": "the preview", "phase": "Core"}],
        "tests": [{"story": "Dialog", "test_id": ")" + fixedIDText("7e57") + R"(", "selected": true}]})";
    const std::string revision = R"({"epic": {"title": "Printing", "paragraph": "Print pages."},
        "phases": [{"name": "Core", "proves": "it prints"}],
        "stories": [{"title": "Dialog", "focus": "the dialog", "phase": "Core", "item_id": ")" + fixedIDText("5701") + R"("}],
        "tests": [{"story": "Dialog", "test_id": ")" + fixedIDText("7e57") + R"(", "selected": true}],
        "epic_id": "$answer.result.epic"})";
    const std::string story = R"({"title": "PDF export", "focus": "the dialog", "body": "Pages.", "tests": []})";
    FakePeerScript bridge(FakePeer::bridge);
    // The planner of the epic outcome, the planner of the story outcome,
    // then the epic's coordinator, one turn each.
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject(),
                                                {toolCall("write_plan", plan, 1, "planner"),
                                                 toolCall("write_plan", revision, 2, "planner"),
                                                 toolCall("submit_plan", "{}", 3, "planner"),
                                                 toolCall("submit_plan", "{}", 4, "planner")}));
    bridge.on("turn/start", FakeReaction::reply(JSONValue::makeObject(),
                                                {toolCall("write_story", story, 5, "planner"),
                                                 toolCall("submit_plan", "{}", 6, "planner")}));
    bridge.on("turn/start",
              FakeReaction::reply(JSONValue::makeObject(),
                                  {toolCall("re_plan",
                                            R"({"changes": {"phases": [{"name": "Core", "proves": "it prints well"}]}})",
                                            7, "coordinator")}));
    usePeer(FakePeer::bridge, bridge);
    const Conversation epicPlanner
        = save(Provider::claude, ConversationRole::planner, AgentToolSubject{"item", fixedIDText("1de0")});
    const Conversation storyPlanner
        = save(Provider::claude, ConversationRole::planner, AgentToolSubject{"item", fixedIDText("1de1")});
    const Conversation coordinator
        = save(Provider::claude, ConversationRole::coordinator, AgentToolSubject{"item", fixedIDText("5701")});
    makeRoot();
    session = root->openSession(project);
    ASSERT_TRUE(session);
    testing::runTask(session->recordSettled());
    ASSERT_TRUE(session->record());
    ProjectStore &store = *session->record();

    for (const auto &[title, leading, outcome] :
         {std::tuple{"Printing", "1de0", ItemShape::epic}, std::tuple{"Export", "1de1", ItemShape::story}}) {
        Item item = itemRecord(title);
        item.signedOffAt = clock.now();
        item.outcome = outcome;
        item.outcomeName = "the outcome";
        item.outcomeProposedAt = clock.now();
        add(item, leading);
    }
    add(itemRecord("Dialog"), "5701");
    add(testRecord("parses"), "7e57");

    const auto answer = [&bridge](int call) { return *bridge.answer(call); };
    const auto result = [&](int call) {
        const JSONValue answered = answer(call);
        EXPECT_TRUE(answered["error"].isNull()) << call << ": " << answered["error"]["message"].string().value_or("");
        return answered["result"];
    };
    const auto plannerOpen = [&](const Conversation &conversation) {
        return !runTask(store.fetch<RoleConversation>(conversation.id))->closedAt;
    };

    root->dispatchInput(*runtime(epicPlanner), message("Write it up", "MESSAGE-1"));
    ASSERT_TRUE(waitUntil([&] { return bridge.answer(4).has_value(); })) << session->issue().value_or("");
    const QUuid epicID = QUuid::fromString(QString::fromStdString(*result(1)["epic"].string()));
    // The revision kept every row of the story it kept, and said which left.
    EXPECT_EQ(result(2)["epic"], result(1)["epic"]);
    EXPECT_EQ(result(2)["stories"].array()[0], result(1)["stories"].array()[0]);
    ASSERT_EQ(result(2)["left_the_plan"].array().size(), 1U);
    EXPECT_EQ(result(2)["left_the_plan"].array()[0].string(), std::optional<std::string>("Preview"));
    const std::string golden = "# Plan: Printing\n\nPrint pages.\n\n\n## Phase 1: Core\nProves: it prints\n\n"
                               "### Dialog\nFocus: the dialog\nTouches: nothing named\nTests: parses\nSubtasks: none";
    const std::string hash = QCryptographicHash::hash(QByteArray::fromStdString(golden), QCryptographicHash::Sha256)
                                 .toHex()
                                 .toStdString();
    EXPECT_EQ(result(2)["plan_hash"].string(), std::optional<std::string>(hash));
    EXPECT_EQ(result(3)["sent"].array().size(), 1U);
    EXPECT_TRUE(result(4)["sent"].array().empty());
    const auto openInputs = [&] {
        return runTask(store.perform([epicID](StoreSession &record) { return inputsAbout(record, epicID, true); }));
    };
    EXPECT_EQ(openInputs().size(), 1U);
    EXPECT_TRUE(plannerOpen(epicPlanner));

    // The story outcome closes its planner.
    root->dispatchInput(*runtime(storyPlanner), message("Write it up", "MESSAGE-2"));
    ASSERT_TRUE(waitUntil([&] { return bridge.answer(6).has_value(); }));
    EXPECT_EQ(result(6)["stories"].array().size(), 1U);
    EXPECT_FALSE(plannerOpen(storyPlanner));

    // The person signs the plan off and starts the build; the coordinator
    // changes it.
    runTask(store.perform([epicID](StoreSession &record) { return signOffAndStartBuild(record, epicID); }));
    EXPECT_TRUE(openInputs().empty());
    root->dispatchInput(*runtime(coordinator), message("Check the plan", "MESSAGE-3"));
    ASSERT_TRUE(waitUntil([&] { return bridge.answer(7).has_value(); }));
    EXPECT_EQ(result(7)["summary"].string(),
              std::optional<std::string>("Re-plan of phases: 1 lines added, 1 removed."));
    const std::vector<Event> events
        = runTask(store.perform([epicID](StoreSession &record) { return eventsFor(record, epicID); }));
    const auto rePlan = std::find_if(events.begin(), events.end(),
                                     [](const Event &event) { return event.kind == EventKind::rePlan; });
    ASSERT_NE(rePlan, events.end());
    EXPECT_EQ(rePlan->previousPlan, std::optional<std::string>(golden));
    EXPECT_EQ(openInputs().size(), 1U);
}

} // namespace
} // namespace quorl::testing
