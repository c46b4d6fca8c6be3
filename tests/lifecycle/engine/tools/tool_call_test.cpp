#include "engine_fixture.h"

#include "core/quorl_error.h"
#include "lifecycle/engine/tools/tool_catalogue.h"
#include "record/operations/conversation_operations.h"
#include "record/setup/finding.h"
#include "support/wait_until.h"

namespace quorl::testing {
namespace {

class ToolCallTest : public EngineTest {};

TEST_F(ToolCallTest, EveryToolAndRoleMeetsItsPermissionBeforeAnyHandler)
{
    openProject();
    wiring.engines.back()->handler = [](std::string tool, LifecycleCaller, ToolArguments) -> QCoro::Task<JSONValue> {
        co_return JSONValue::makeObject({{"handled", tool}});
    };
    std::map<ConversationRole, std::shared_ptr<ConversationRuntime>> callers;
    for (const ConversationRole role : allConversationRoles())
        callers[role] = conversation(role);

    int handled = 0;
    for (const std::string &tool : ToolCatalogue::list())
        for (const ConversationRole role : allConversationRoles()) {
            SCOPED_TRACE(tool + " as " + std::string(rawValue(role)));
            const auto row = ToolCatalogue::permissions().find(tool);
            const bool allowed = row == ToolCatalogue::permissions().end() || row->second.roles.contains(role);
            const std::string answer = refusal(toolCall(*callers[role], tool, role));
            if (!allowed) {
                EXPECT_EQ(answer, "Only " + row->second.who + " may call " + tool + "; this is "
                                      + LifecycleEngine::title(role, true) + " conversation.");
            } else if (tool == "start_planning") {
                // Reached through its own handler, which reads its arguments first.
                EXPECT_EQ(answer, "start_planning: title is missing.");
            } else {
                EXPECT_EQ(answer, "");
                ++handled;
            }
        }
    EXPECT_EQ(engine().plannings, 1);
    EXPECT_EQ(std::count(engine().performed.begin(), engine().performed.end(), "start_planning"), 0);
    EXPECT_EQ(int(engine().performed.size()), handled);
    EXPECT_EQ(rows().size(), 8u);
}

TEST_F(ToolCallTest, RefusesTheToolBeforeTheRoleAndTheRoleBeforeTheConversation)
{
    openProject();
    const auto planner = conversation(ConversationRole::planner);
    struct Case {
        AgentToolCall call;
        const char *sentence;
    };
    AgentToolCall unknownBoth = toolCall(*planner, "Note", std::string("boss"));
    AgentToolCall padded = toolCall(*planner, "note ", std::string("planner"));
    AgentToolCall unknownRole = toolCall(*planner, "note", std::string("boss"));
    AgentToolCall adhocPlan = toolCall(*planner, "write_plan");
    AgentToolCall retroGate = toolCall(*planner, "run_gate", std::string("retro"));
    AgentToolCall badID = toolCall(*planner, "note", std::string("planner"));
    badID.conversationId = "conversation-7";
    const std::vector<Case> cases{
        {unknownBoth, "Quorl has no tool named Note."},
        {padded, "Quorl has no tool named note ."},
        {unknownRole, "\u2018boss\u2019 is not a Quorl role."},
        {adhocPlan, "Only the planner may call write_plan; this is an ad hoc conversation."},
        {retroGate, "Only the developer, the coordinator for its own epic, or the release agent for its release "
                    "(the person and Quorl run gates from the app) may call run_gate; this is a retro "
                    "conversation."},
        {badID, "The calling conversation\u2019s id conversation-7 is not a record id."},
    };
    for (const Case &refused : cases) {
        SCOPED_TRACE(refused.sentence);
        EXPECT_EQ(refusal(refused.call), refused.sentence);
    }
    EXPECT_TRUE(rows().empty());
    EXPECT_TRUE(engine().performed.empty());
}

TEST_F(ToolCallTest, TheKeeperAndTheQueueHearOfASuccessInOrderAndOfAFailureNothing)
{
    openProject();
    wiring.engines.back()->handler = [](std::string tool, LifecycleCaller, ToolArguments) -> QCoro::Task<JSONValue> {
        if (tool == "ask")
            throw QuorlError("ask: text is missing.");
        co_return JSONValue::makeObject({{"note", "made"}});
    };
    const auto developer = conversation(ConversationRole::developer);
    ASSERT_TRUE(waitUntil([&] { return !session->projectSetupTask.isActive(); }));
    wiring.log->clear();

    EXPECT_EQ(call(toolCall(*developer, "note", ConversationRole::developer)),
              JSONValue::makeObject({{"note", "made"}}));
    EXPECT_EQ(*wiring.log, (std::vector<std::string>{"keeper watch", "keeper reload", "poke"}));

    wiring.log->clear();
    EXPECT_EQ(refusal(toolCall(*developer, "ask", ConversationRole::developer)), "ask: text is missing.");
    EXPECT_EQ(*wiring.log, std::vector<std::string>{"keeper watch"});
}

TEST_F(ToolCallTest, OnlyAProjectManagersCallOfAnyButTheSetupToolsRefreshesTheSetup)
{
    openProject();
    wiring.engines.back()->handler = [](std::string, LifecycleCaller, ToolArguments) -> QCoro::Task<JSONValue> {
        co_return JSONValue::makeObject();
    };
    const auto manager = conversation(ConversationRole::projectManager);
    const auto developer = conversation(ConversationRole::developer);
    ASSERT_TRUE(waitUntil([&] { return !session->projectSetupTask.isActive(); }));
    struct Case {
        std::shared_ptr<ConversationRuntime> caller;
        ConversationRole role;
        const char *tool;
        const char *poke;
    };
    const std::vector<Case> cases{
        {manager, ConversationRole::projectManager, "set_scope", "poke after a refresh began"},
        {manager, ConversationRole::projectManager, "note", "poke after a refresh began"},
        {manager, ConversationRole::projectManager, "resolve_setup", "poke"},
        {manager, ConversationRole::projectManager, "set_project_settings", "poke"},
        {developer, ConversationRole::developer, "note", "poke"},
    };
    for (const Case &made : cases) {
        SCOPED_TRACE(made.tool);
        wiring.log->clear();
        EXPECT_EQ(refusal(toolCall(*made.caller, made.tool, made.role)), "");
        EXPECT_EQ(*wiring.log, (std::vector<std::string>{"keeper watch", "keeper reload", made.poke}));
        ASSERT_TRUE(waitUntil([&] { return !session->projectSetupTask.isActive(); }));
    }
    const auto findings = runTask(store().list<Finding>());
    EXPECT_FALSE(findings.empty());
}

TEST_F(ToolCallTest, ASessionWithoutAQueueStillAnswers)
{
    openProject(false);
    wiring.engines.back()->handler = [](std::string, LifecycleCaller, ToolArguments) -> QCoro::Task<JSONValue> {
        co_return JSONValue::makeObject();
    };
    const auto developer = conversation(ConversationRole::developer);
    wiring.log->clear();
    EXPECT_EQ(refusal(toolCall(*developer, "note", ConversationRole::developer)), "");
    EXPECT_EQ(*wiring.log, (std::vector<std::string>{"keeper watch", "keeper reload"}));
}

// A misspelt or made-up key is refused for every tool before its handler,
// naming the key, whichever role may call it.
TEST_F(ToolCallTest, EveryToolRefusesAKeyItDoesNotTakeNamingIt)
{
    openProject();
    wiring.engines.back()->handler = [](std::string tool, LifecycleCaller, ToolArguments) -> QCoro::Task<JSONValue> {
        co_return JSONValue::makeObject({{"handled", tool}});
    };
    std::map<ConversationRole, std::shared_ptr<ConversationRuntime>> callers;
    for (const std::string &tool : ToolCatalogue::list()) {
        SCOPED_TRACE(tool);
        const auto row = ToolCatalogue::permissions().find(tool);
        const ConversationRole role = row == ToolCatalogue::permissions().end() ? ConversationRole::developer
                                                                                  : *row->second.roles.begin();
        if (!callers.contains(role))
            callers[role] = conversation(role);
        AgentToolCall call = toolCall(*callers[role], tool, role);
        call.arguments = JSONValue::makeObject({{"please", true}});
        EXPECT_EQ(refusal(std::move(call)), tool + ": please is not an argument of this tool.");
    }
    EXPECT_TRUE(engine().performed.empty());
    EXPECT_EQ(engine().plannings, 0);
}

} // namespace
} // namespace quorl::testing
