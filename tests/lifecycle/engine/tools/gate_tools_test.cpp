#include "gate_fixture.h"

#include "record/queries/stage_completion.h"
#include "record/types/story_test.h"
#include "support/wait_until.h"

#include <fstream>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

class GateToolsTest : public GateFixture {
protected:
    Epic epic = add(epicRecord("Shop"), "e1");
    Epic other = add(epicRecord("Admin"), "e2");
    Item basket = storyOf("Basket", "51", epic.id);
    Item login = storyOf("Login", "52", other.id);
    ProjectTest unit = approvedTest("Unit", "exit 0");

    Item storyOf(const std::string &title, std::string_view leading, const QUuid &epicID)
    {
        Item item = itemRecord(title, Resolution::story);
        item.epicID = epicID;
        return add(std::move(item), leading);
    }
    void select(const Item &story, const ProjectTest &test) { add(StoryTest(story.id, test.id, true, "chosen")); }
    void built(const Item &story)
    {
        for (const StoryStage stage : {StoryStage::subtasks, StoryStage::build})
            add(StageCompletion(Stage::story(stage), story.id, clock.now(), Party::quorl()));
    }
    LifecycleCaller developerOf(const Item &story) const
    {
        return callerOf(ConversationRole::developer, ConversationAbout{ConversationAboutKind::story, story.id});
    }
    LifecycleCaller coordinatorOf(const Epic &of) const
    {
        return callerOf(ConversationRole::coordinator, ConversationAbout{ConversationAboutKind::epic, of.id});
    }
    static std::string gateArguments(const std::string &kind, const std::optional<QUuid> &subject,
                                     const std::string &more = {})
    {
        std::string text = "{\"kind\": \"" + kind + "\"";
        if (subject)
            text += ", \"subject\": \"" + idText(*subject) + "\"";
        return text + more + "}";
    }
};

TEST_F(GateToolsTest, ChangeTestsKeepsToTheCallersOwnWork)
{
    const std::string basketID = idText(basket.id);
    const std::string loginID = idText(login.id);
    const std::string test = ", \"test_id\": \"" + idText(unit.id) + "\", \"selected\": true, \"reason\": \"covers it\"}";
    const struct {
        std::string who;
        LifecycleCaller caller;
        std::string arguments;
        std::string refusal;
    } cases[] = {
        {"own story, named", developerOf(basket), "{\"story_id\": \"" + basketID + "\"" + test, ""},
        {"own story, taken from the conversation", developerOf(basket), "{\"story_id\": null" + test, ""},
        {"another developer's story", developerOf(basket), "{\"story_id\": \"" + loginID + "\"" + test,
         "change_tests: \u2018Login\u2019 is another developer\u2019s story; change only your own story\u2019s "
         "tests."},
        {"a story of the coordinator's epic", coordinatorOf(epic), "{\"story_id\": \"" + basketID + "\"" + test, ""},
        {"a story of another epic", coordinatorOf(epic), "{\"story_id\": \"" + loginID + "\"" + test,
         "change_tests: \u2018Login\u2019 is not a story of your epic; a coordinator changes the tests of its own "
         "epic\u2019s stories."},
        {"a coordinator naming no story", coordinatorOf(epic), "{\"story_id\": null" + test,
         "change_tests needs a story_id from an epic\u2019s conversation, or use re_plan\u2019s tests."},
    };
    for (const auto &change : cases)
        EXPECT_EQ(refusal("change_tests", change.caller, change.arguments), change.refusal) << change.who;

    const JSONValue result = call("change_tests", developerOf(basket),
                                  "{\"test_id\": \"" + idText(unit.id).substr(0, 8)
                                      + "\", \"selected\": false, \"reason\": \"not this\"}");
    EXPECT_EQ(text(result, "story"), basketID);
    EXPECT_EQ(result["selected"].boolean(), false);
    EXPECT_EQ(result["selected_tests"].encode(), "[]");
}

TEST_F(GateToolsTest, ADevelopersStoryGateWaitsForTheBuild)
{
    select(basket, unit);
    const std::string arguments = gateArguments("story", basket.id);
    EXPECT_EQ(refusal("run_gate", developerOf(basket), arguments),
              "run_gate: \u2018Basket\u2019 is still being built. Tests are written and run once, after every subtask "
              "is approved and you have called complete_build; before a show, check it against the patterns and "
              "principles and nothing more.");
    EXPECT_TRUE(runTask(store->list<GateRun>()).empty());

    const JSONValue coordinators = call("run_gate", coordinatorOf(epic), arguments);
    EXPECT_EQ(coordinators["started"].boolean(), true);
    built(basket);
    commit("basket.txt", "built");
    const JSONValue developers =
        call("run_gate", developerOf(basket), gateArguments("story", basket.id, ", \"tests\": [\" unit \"]"));
    EXPECT_EQ(text(developers, "kind"), "story");
    EXPECT_EQ(text(developers, "commit"), head());
    EXPECT_EQ(text(developers, "note"), "Quorl messages this conversation when the gate finishes, with the result "
                                        "and any failing tests; carry on meanwhile.");
    const auto run = runTask(store->fetch<GateRun>(*uuidFromText(text(developers, "gate_run"))));
    ASSERT_TRUE(run);
    EXPECT_EQ(run->requestedBy, GateRequester::developer);
    EXPECT_TRUE(waitUntil([&] { return engine->runningGateTasks() == 0; }));
}

TEST_F(GateToolsTest, CancelGateNamesWhoStoppedIt)
{
    const fs::path release = scratch / "go";
    const ProjectTest slow = approvedTest("Slow", "while [ ! -f " + release.string() + " ]; do sleep 0.02; done");
    select(basket, slow);
    built(basket);
    Environment place = add(environmentRecord(1, projectRoot.string()));
    Release shipping = releaseRecord("1.0.0");
    shipping.startedAt = clock.now();
    shipping.environmentID = place.id;
    shipping = add(shipping);
    const LifecycleCaller releaseAgent =
        callerOf(ConversationRole::releaseAgent, ConversationAbout{ConversationAboutKind::release, shipping.id});
    const struct {
        std::string word;
        LifecycleCaller caller;
        std::string arguments;
    } cases[] = {
        {"developer", developerOf(basket), gateArguments("story", basket.id)},
        {"coordinator", coordinatorOf(epic), gateArguments("story", basket.id)},
        {"release agent", releaseAgent, gateArguments("release", std::nullopt)},
    };
    for (const auto &stop : cases) {
        const JSONValue started = call("run_gate", stop.caller, stop.arguments);
        const QUuid runID = *uuidFromText(text(started, "gate_run"));
        const std::string reason = ", \"reason\": \"wrong\\n\\n  branch \"";
        const JSONValue cancelled = call("cancel_gate", stop.caller, stop.arguments.substr(0, stop.arguments.size() - 1)
                                                                         + reason + "}");
        EXPECT_EQ(cancelled["cancelled"].boolean(), true) << stop.word;
        EXPECT_EQ(text(cancelled, "note"),
                  "The run is recorded as aborted. Start it again with run_gate when the fix is committed.");
        EXPECT_EQ(runTask(store->fetch<GateRun>(runID))->result, GateResult::aborted) << stop.word;
        EXPECT_EQ(refusal("cancel_gate", stop.caller,
                          stop.arguments.substr(0, stop.arguments.size() - 1) + reason + "}"),
                  "cancel_gate: no " + std::string(stop.word == "release agent" ? "release" : "story")
                      + " gate is running there.");
    }
}

} // namespace
} // namespace quorl::testing
