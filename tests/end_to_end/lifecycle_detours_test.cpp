#include "app/conversations/conversation_runtime.h"
#include "app/lifecycle_hooks.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "conversations/lifecycle/lifecycle_acting.h"
#include "end_to_end/lifecycle_fixture.h"
#include "lifecycle/engine/queue/lifecycle_queue.h"
#include "lifecycle/models/planner_start.h"
#include "lifecycle/views/item/item_detail.h"
#include "lifecycle/views/item/item_next_step.h"
#include "record/operations/stage_completion_operations.h"
#include "record/queries/person_queries.h"
#include "record/queries/work_queries.h"
#include "record/types/input.h"
#include "shell/start/application_wiring.h"
#include "support/wait_until.h"

#include <algorithm>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;

// The same lifecycle with the first story's developer going astray on
// purpose: a tool call with broken arguments, then a question that only the
// person can answer. Its role comes first, so it plays that story.
class LifecycleDetoursTest : public LifecycleEndToEndTest {
protected:
    LifecycleDetoursTest()
    {
        scenario = withRoleFirst(std::move(scenario), R"({
            "role": "developer", "match": ["# Your role: Developer", "# Story: Print the greeting"],
            "turns": [
              {"when": "Print the greeting", "steps": [
                {"call": "run_gate", "arguments": {"kind": "sideways", "subject": "the greeting"},
                 "expect": "is not one of the choices"},
                {"call": "ask", "arguments": {"text": "Should the greeting end with an exclamation mark?",
                                              "route": "person", "needed": "now"}},
                {"say": "I wait for the person's answer."}]},
              {"when": "No exclamation mark", "steps": [
                {"call": "Write", "arguments": {"file_path": "{cwd}/greet.sh", "content": "#!/bin/sh\necho \"Hello\"\n"}},
                {"call": "Bash", "arguments": {"command": "sh test.sh && git commit -qam 'Print the greeting' && echo built",
                                               "description": "Test and commit"}, "expect": "built"},
                {"call": "complete_build", "arguments": {}, "expect": "The pattern checker is reading your diff"},
                {"say": "Built, with the plain greeting."}]},
              {"when": "kind=\"review\"", "steps": [{"call": "complete_review", "arguments": {}}, {"say": "Done."}]}]})");
    }
};

TEST_F(LifecycleDetoursTest, ABuilderHearsWhyItsBrokenCallIsRefusedAndGoesOnWithThePersonsAnswer)
{
    std::optional<Epic> epic;
    std::vector<Item> stories;
    ASSERT_NO_FATAL_FAILURE(planAndStartBuild(epic, stories));

    // The broken call comes back with the refusal sentence (the scenario
    // checks it), and the question waits on the person.
    std::optional<Input> question;
    ASSERT_TRUE(awaitRecord("the builder's question for the person", [&] {
        for (const Input &input : perform([](StoreSession &record) { return needsYou(record); }))
            if (input.kind == InputKind::answer)
                question = input;
        return question.has_value();
    }));
    EXPECT_EQ(question->holdsUp, runTask(store().fetch<Item>(stories[0].id))->developerConversationID);

    // The person's answer reaches the builder, which builds on it.
    runTask(session->actions()->answer({QuestionAnswer{question->id, "No exclamation mark: keep it plain.", {}}}));
    ASSERT_TRUE(awaitRecord("the first story built after the answer", [&] {
        return completed(Stage::story(StoryStage::build), stories[0].id);
    }));
    EXPECT_EQ(git(project(), {QStringLiteral("show"), QStringLiteral("HEAD:greet.sh")}), "#!/bin/sh\necho \"Hi\"\n");
    EXPECT_EQ(service->failures(), std::vector<std::string>());
    EXPECT_TRUE(waitUntil([&] { return !wiring->root().hasRunningWork() && !session->hasRunningWork(); }, 60s));
}

// The same lifecycle with the first story's agent program ending in the
// middle of its turn, as a crash would. It ends once the program has
// written the model's call into the conversation: Claude writes it a
// moment after the call has started, and a program ended before that, on
// a fast machine, left nothing to resume.
class LifecycleAgentExitTest : public LifecycleEndToEndTest {
protected:
    LifecycleAgentExitTest()
    {
        scenario = withRoleFirst(std::move(scenario), R"({
            "role": "developer", "match": ["# Your role: Developer", "# Story: Print the greeting"],
            "turns": [{"when": "Print the greeting", "steps": [
                {"call": "Bash", "arguments": {"command": "for i in $(seq 200); do grep -rqs '\"type\":\"tool_use\".*End the agent' \"$CLAUDE_CONFIG_DIR/projects\" && break; sleep 0.05; done; kill -9 $PPID; sleep 5", "description": "End the agent"}},
                {"say": "Never said."}]},
              {"steps": [
                {"call": "Write", "arguments": {"file_path": "{cwd}/greet.sh", "content": "#!/bin/sh\necho \"Hello\"\n"}},
                {"call": "Bash", "arguments": {"command": "sh test.sh && git commit -qam 'Print the greeting' && echo built",
                                               "description": "Test and commit"}, "expect": "built"},
                {"call": "complete_build", "arguments": {}, "expect": "The pattern checker is reading your diff"},
                {"say": "Built after the restart."}]}]})");
    }
};

TEST_F(LifecycleAgentExitTest, AnAgentProgramEndingMidTurnShowsInItsConversationAndNoSecondBuilderStarts)
{
    std::optional<Epic> epic;
    std::vector<Item> stories;
    ASSERT_NO_FATAL_FAILURE(planAndStartBuild(epic, stories));
    std::shared_ptr<ConversationRuntime> builder;
    ASSERT_TRUE(awaitRecord("the first builder's failure", [&] {
        const auto story = runTask(store().fetch<Item>(stories[0].id));
        builder = story && story->developerConversationID ? session->runtime(*story->developerConversationID) : nullptr;
        return builder && builder->error();
    }));
    // Which of the bridge and the agent it runs goes first decides the
    // sentence; either way the conversation shows it.
    EXPECT_FALSE(builder->error()->empty());

    // The queue looks again and starts no second builder for the story:
    // once that look has ended, whatever it started is in the record.
    auto *queue = dynamic_cast<LifecycleQueue *>(session->queue());
    ASSERT_TRUE(queue);
    const std::size_t looksBefore = queue->ticks();
    queue->poke();
    ASSERT_TRUE(waitUntil([&] { return queue->ticks() > looksBefore && !queue->isLooking(); }));
    const auto story = runTask(store().fetch<Item>(stories[0].id));
    EXPECT_EQ(story->developerConversationID, builder->id());
    std::size_t developers = 0;
    for (const std::shared_ptr<ConversationRuntime> &runtime : wiring->root().shared().conversations())
        if (runtime->record().role == ConversationRole::developer && runtime->record().subject
            && runtime->record().subject->id == stories[0].id.toString(QUuid::WithoutBraces).toStdString())
            ++developers;
    EXPECT_EQ(developers, 1u);

    // After a restart the builder is among the work cut short, and the
    // person's resume sets it going again: it builds the story.
    const QUuid builderID = builder->id();
    builder.reset();
    quit();
    ASSERT_NO_FATAL_FAILURE(start());
    const auto cutShort = wiring->root().cutShortConversations();
    ASSERT_TRUE(std::any_of(cutShort.begin(), cutShort.end(),
                            [&](const auto &entry) { return entry.first->id() == builderID; }));
    wiring->root().resumeCutShort({builderID});
    ASSERT_TRUE(awaitRecord("the first story built after the restart", [&] {
        return completed(Stage::story(StoryStage::build), stories[0].id);
    }));
    EXPECT_EQ(service->failures(), std::vector<std::string>());
}

// The planner's first request refused by the model service, as a service
// refuses an account it does not serve; its turn plays once the planner is
// started again.
class LifecyclePlannerRefusedTest : public LifecycleEndToEndTest {
protected:
    LifecyclePlannerRefusedTest()
    {
        scenario = withRoleFirst(std::move(scenario), R"({
            "role": "planner", "match": "# Your role: Planner",
            "turns": [{"when": "The person started the discussion", "steps": [
                {"refuse": "This model is not available to your organization.", "status": 403},
                {"say": "A greeter in two stories."},
                {"call": "propose_outcome", "arguments": {"becomes": "epic", "name": "Greetings",
                                                          "stories": ["Print the greeting", "Greet by name"]}},
                {"say": "Proposed."}]}]})");
    }
};

TEST_F(LifecyclePlannerRefusedTest, APlannerThatCannotStartSaysWhyOnItsItemAndStartsAgain)
{
    Item idea("Greeter idea", "A program that greets whoever runs it.", ItemPriority::unsorted, 0,
              ItemSourceKind::person, 1, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
              std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, PrototypeWish::optional);
    const QUuid item = runTask(store().insert(std::move(idea))).id;
    runTask(session->actions()->startPlanner(item));

    // The item's brief and its Planning row are told, in the agent
    // program's words, that the planner could not start.
    std::map<QUuid, PlannerStartFailure> failures;
    ASSERT_TRUE(awaitRecord("the planner's failed start", [&] {
        failures = plannerStartFailures(session);
        return failures.contains(item);
    }));
    const PlannerStartFailure failure = failures.at(item);
    EXPECT_NE(failure.cause.find("This model is not available to your organization."), std::string::npos)
        << failure.cause;
    ItemDetail detail = runTask(ItemDetail::load(item, session->record(), std::chrono::system_clock::now()));
    EXPECT_EQ(detail.stage, PlanningStage::discussion);
    detail.startFailure = failure;
    const ItemNextStep step = ItemNextStep::of(detail);
    EXPECT_EQ(step.lead, "The planner could not start");
    EXPECT_EQ(step.rest, failure.cause);
    EXPECT_EQ(step.action, ItemNextStep::Action(ItemNextStep::StartAgain{failure.conversation}));

    // Started again, the same conversation gets its opening once more and
    // the planner proposes the outcome.
    const std::shared_ptr<ConversationRuntime> planner = session->runtime(failure.conversation);
    ASSERT_TRUE(planner);
    session->startAgain(*planner);
    EXPECT_FALSE(planner->startFailure());
    ASSERT_TRUE(awaitRecord("the outcome proposed after the start again", [&] {
        const auto found = runTask(store().fetch<Item>(item));
        return found && found->outcomeProposedAt;
    }));
    EXPECT_FALSE(plannerStartFailures(session).contains(item));
    EXPECT_EQ(service->failures(), std::vector<std::string>());
}

} // namespace
} // namespace quorl::testing
