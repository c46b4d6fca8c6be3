#include "tool_call_fixture.h"

#include "support/failure_of.h"

#include "lifecycle/engine/environments/picked_up.h"
#include "record/setup/environment.h"
#include "record/setup/scope.h"
#include "record/types/epic.h"

#include <functional>

namespace quorl::testing {
namespace {

// The record closes, and its engine with it, while a tool call waits on the
// record: the call touches nothing of the engine after that wait.
class EngineClosedMidCall : public ToolCallFixture {
protected:
    EngineClosedMidCall()
    {
        add(scopeRecord("App"), "5c0a");
        add(surfaceRecord("Web"), "5f");
        add(surfaceRecord("Phone"), "5e");
        add(testRecord("parses", TestStatus::discovered), "7e57a1");
        add(itemRecord("Export"), "1de0");
        add(itemRecord("Import", Resolution::story), "1de1");
        add(epicRecord("Sync"), "e91c");
        Item inEpic = itemRecord("Merge", Resolution::story);
        inEpic.epicID = fixedID("e91c");
        add(inEpic, "1de2");
    }

    // Starts the call, closes the engine while the call's first wait is
    // pending, then lets the call finish.
    std::string closedWhileWaiting(const std::string &tool, const LifecycleCaller &caller, std::string_view arguments)
    {
        QCoro::Task<JSONValue> calling =
            engine->perform(tool, caller, ToolArguments(tool, JSONValue::decode(arguments)));
        engine.reset();
        return failureOf([&] { runTask(std::move(calling)); });
    }

    static LifecycleCaller about(ConversationAboutKind kind, std::string_view leading,
                                 ConversationRole role = ConversationRole::planner)
    {
        return callerOf(role, ConversationAbout{kind, fixedID(leading)});
    }
};

TEST_F(EngineClosedMidCall, ACallThatStillNeedsTheEngineEndsSayingTheRecordClosed)
{
    const std::string closed = "Quorl closed this project's record before the call was answered.";
    const std::string parses = idText(fixedID("7e57a1"));
    const std::string merge = idText(fixedID("1de2"));
    const std::string sync = idText(fixedID("e91c"));
    const LifecycleCaller coordinator = about(ConversationAboutKind::epic, "e91c", ConversationRole::coordinator);
    const struct {
        std::string tool;
        LifecycleCaller caller;
        std::string arguments;
    } cases[] = {
        {"write_item", about(ConversationAboutKind::item, "1de0"), R"({"fields": {"title": "New", "scopes": ["App"]}})"},
        {"write_item", about(ConversationAboutKind::item, "1de0"),
         R"({"fields": {"tests": [{"test_id": ")" + parses + R"(", "selected": true}]}})"},
        {"write_subtasks", about(ConversationAboutKind::story, "1de1"),
         R"({"subtasks": [{"what": "w", "judge": "j", "prototype": false}]})"},
        {"propose_test", callerOf(ConversationRole::projectManager),
         R"({"name": "Cart", "kind": "unit", "command": "make cart", "proves": "carts", "scopes": ["App"]})"},
        {"approve_test", callerOf(ConversationRole::projectManager),
         R"({"test": ")" + parses + R"(", "scopes": ["App"], "proves": "p"})"},
        {"change_tests", coordinator,
         R"({"story_id": ")" + merge + R"(", "test_id": ")" + parses + R"(", "selected": true, "reason": "r"})"},
        {"run_gate", coordinator, R"({"kind": "epic", "subject": ")" + sync + R"("})"},
        {"cancel_gate", coordinator, R"({"kind": "epic", "subject": ")" + sync + R"(", "reason": "r"})"},
        {"complete_review", about(ConversationAboutKind::story, "1de1", ConversationRole::developer), R"({})"},
        {"write_report_card", about(ConversationAboutKind::story, "1de2", ConversationRole::retro),
         R"({"text": "t"})"},
        {"set_release_gate", callerOf(ConversationRole::releaseAgent), R"({"fields": {"tests": []}})"},
        {"re_plan", coordinator, R"({"changes": {"phases": [{"name": "One", "proves": "p"}]}})"},
        {"write_plan", about(ConversationAboutKind::epic, "e91c"),
         R"({"epic": {"title": "Sync", "paragraph": "p"}, "phases": [{"name": "One", "proves": "p"}],
             "stories": [], "tests": []})"},
        {"submit_plan", about(ConversationAboutKind::epic, "e91c"), R"({})"},
        {"record_prototype", about(ConversationAboutKind::item, "1de0"),
         R"({"surface": "Web", "mode": "scratch", "path": "p", "settled": "s"})"},
    };
    for (const auto &call : cases) {
        engine = std::make_unique<LifecycleEngine>(store, projectRoot, nullptr, WorkspaceWorktrees::shared(),
                                                   LifecycleEngine::FreeDiskKB{}, nullptr);
        EXPECT_EQ(closedWhileWaiting(call.tool, call.caller, call.arguments), closed) << call.arguments;
    }
    EXPECT_EQ(runTask(store->fetch<Item>(fixedID("1de0")))->title, "Export");
}

// The queue's pick-up of a story or an epic is under way when the record
// closes: it ends there, before it marks or makes anything.
TEST_F(EngineClosedMidCall, APickUpUnderWayEndsSayingTheRecordClosed)
{
    Epic started = epicRecord("Started");
    started.signedOffAt = clock.now();
    started.buildStartedAt = clock.now();
    add(started, "e92c");
    const std::function<QCoro::Task<PickedUp>(LifecycleEngine &)> pickUps[] = {
        [](LifecycleEngine &engine) { return engine.pickUpStory(fixedID("1de1")); },
        [](LifecycleEngine &engine) { return engine.pickUpEpic(fixedID("e92c")); },
    };
    for (const auto &pickUp : pickUps) {
        engine = std::make_unique<LifecycleEngine>(store, projectRoot, nullptr, WorkspaceWorktrees::shared(),
                                                   LifecycleEngine::FreeDiskKB{}, nullptr);
        QCoro::Task<PickedUp> picking = pickUp(*engine);
        engine.reset();
        EXPECT_EQ(failureOf([&] { runTask(std::move(picking)); }),
                  "Quorl closed this project's record before the call was answered.");
    }
    EXPECT_TRUE(runTask(store->list<Environment>()).empty());
}

// What the call needs of the record it reads through its own copy, so a
// scope naming several surfaces is still set.
TEST_F(EngineClosedMidCall, AScopeFindsEachOfItsSurfacesAfterTheEngineClosed)
{
    EXPECT_EQ(closedWhileWaiting("set_scope", callerOf(ConversationRole::projectManager),
                                 R"({"surfaces": ["Web", "Phone"], "name": "Shop", "paths": []})"),
              "");
    const std::vector<Scope> scopes = runTask(store->list<Scope>());
    EXPECT_TRUE(std::any_of(scopes.begin(), scopes.end(), [](const Scope &scope) { return scope.name == "Shop"; }));
}

} // namespace
} // namespace quorl::testing
