#include "core/files/file_access.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/stretches/lifecycle_stretches.h"
#include "pick_up_fixture.h"
#include "record/queries/stage_completion.h"
#include "record/setup/project_test.h"
#include "record/types/gate_run.h"
#include "record/types/story_test.h"
#include "support/wait_until.h"

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

// Developers that call run_gate through the fake bridge, and hear back.
class GateBridgeTest : public PickUpTest {
protected:
    // A gate's work goes on after its turn is told (the record's writes, the
    // stretch reload); it must end before the store and the clock it reads
    // go with the fixture, or it runs into the next test. The stretch
    // keeper's writes it leaves are drained by the fixture itself.
    void TearDown() override
    {
        if (!session || !session->engine())
            return;
        EXPECT_TRUE(waitUntil([&] { return engine().runningGateTasks() == 0; }));
        runTask(store().perform([](StoreSession &) {}));
    }

    Item builtStory(const std::string &title, std::string_view leading, const Conversation &developer,
                    const ProjectTest &test)
    {
        Item item = add(itemRecord(title, Resolution::story), leading);
        row(developer);
        item.developerConversationID = developer.id;
        item = runTask(store().update(item));
        runTask(store().insert(StoryTest(item.id, test.id, true, "chosen")));
        for (const StoryStage stage : {StoryStage::subtasks, StoryStage::build})
            runTask(store().insert(StageCompletion(Stage::story(stage), item.id, clock.now(), Party::quorl())));
        return item;
    }
    std::vector<std::string> gateTurns(const QUuid &conversation) const
    {
        std::vector<std::string> found;
        for (const std::string &text : turns(conversation))
            if (holds(text, "kind=\"gate\""))
                found.push_back(text);
        return found;
    }
};

TEST_F(GateBridgeTest, TwoDevelopersGateOneTestInTurnAndHearHowItEnded)
{
    const fs::path scratch = project.parent_path() / "gate-scratch";
    fs::create_directories(scratch);
    const std::string trace = (scratch / "trace").string();
    const std::string once = (scratch / "once").string();
    const Conversation oven = member(ConversationRole::developer, ConversationAbout{ConversationAboutKind::story,
                                                                                   fixedID("51")});
    const Conversation loaf = member(ConversationRole::developer, ConversationAbout{ConversationAboutKind::story,
                                                                                   fixedID("52")});
    open();
    ProjectTest shared = testRecord("Bake");
    shared.command = "echo in >> " + trace + "; sleep 0.3; echo out >> " + trace + "; test -f " + once
                     + " || { touch " + once + "; exit 1; }";
    shared.atOnce = 1;
    shared = add(shared, "7e");
    const Item ovenStory = builtStory("Oven", "51", oven, shared);
    builtStory("Loaf", "52", loaf, shared);
    const std::string commit = git(project, {"rev-parse", "HEAD"});

    const auto gate = [](const Item &story) {
        return JSONValue::makeObject({{"kind", "story"}, {"subject", storedUUID(story.id)}});
    };
    const auto answers = run({{oven, "run_gate", gate(ovenStory)},
                              {loaf, "run_gate", JSONValue::makeObject({{"kind", "story"}, {"subject", "00000052"}})}});
    ASSERT_EQ(answers.size(), 2u);
    for (const JSONValue &answer : answers)
        EXPECT_EQ(answer["started"].boolean(), true) << answer.encode();

    ASSERT_TRUE(waitUntil([&] { return gateTurns(oven.id).size() == 1 && gateTurns(loaf.id).size() == 1; }));
    // One at a time: the second run of the test began after the first ended,
    // its retry included.
    EXPECT_EQ(readWholeFile(trace), "in\nout\nin\nout\nin\nout\n");
    const std::string headline = " is green on " + commit.substr(0, 7) + " (1 test).";
    const std::string flaky = "\n\nFlaky (failed, then passed with no change): Bake.";
    // Which of the two takes the test first is the scheduler's choice: that
    // one meets the failure and the retry, the other passes at once.
    const std::string ovenTurn = gateTurns(oven.id)[0];
    const std::string loafTurn = gateTurns(loaf.id)[0];
    EXPECT_TRUE(holds(ovenTurn, "The story gate of \u2018Oven\u2019" + headline)) << ovenTurn;
    EXPECT_TRUE(holds(loafTurn, "The story gate of \u2018Loaf\u2019" + headline)) << loafTurn;
    EXPECT_NE(holds(ovenTurn, headline + flaky), holds(loafTurn, headline + flaky)) << ovenTurn << loafTurn;

    const std::vector<GateRun> runs = runTask(store().list<GateRun>());
    ASSERT_EQ(runs.size(), 2u);
    int retried = 0;
    for (const GateRun &run : runs) {
        const fs::path folder = store().url().parent_path() / "logs" / "gates" / storedUUID(run.id);
        const std::string log = readWholeFile(folder / "gate.log");
        EXPECT_TRUE(log.starts_with("story gate on " + commit + "\npassed\t")) << log;
        const fs::path again = folder / ("1-bake-" + storedUUID(shared.id).substr(0, 6) + "-again.log");
        if (log.ends_with(" ms\tBake\t" + again.string()))
            ++retried;
    }
    EXPECT_EQ(retried, 1);
    EXPECT_EQ(engine().runningGateTasks(), 0u);
}

} // namespace
} // namespace quorl::testing

namespace quorl::testing {
namespace {

TEST_F(GateBridgeTest, TheReleaseAgentsCancelNamesItsOwnRole)
{
    const fs::path hold = project.parent_path() / "gate-hold";
    const QUuid releaseID = fixedID("7a");
    const Conversation agent =
        member(ConversationRole::releaseAgent, ConversationAbout{ConversationAboutKind::release, releaseID});
    open();
    ProjectTest slow = testRecord("Slow");
    slow.command = "while [ ! -f " + hold.string() + " ]; do sleep 0.02; done";
    add(slow, "7e");
    const Environment place = add(environmentRecord(1, project.string()), "e7");
    Release release = releaseRecord("1.0.0");
    release.startedAt = clock.now();
    release.environmentID = place.id;
    add(release, "7a");
    row(agent);

    const auto answers =
        run({{agent, "run_gate", JSONValue::makeObject({{"kind", "release"}})},
             {agent, "cancel_gate", JSONValue::makeObject({{"kind", "release"}, {"reason", "wrong branch"}})}});
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0]["started"].boolean(), true) << answers[0].encode();
    EXPECT_EQ(answers[1]["cancelled"].boolean(), true) << answers[1].encode();
    ASSERT_TRUE(waitUntil([&] { return gateTurns(agent.id).size() == 1; }));
    EXPECT_TRUE(holds(gateTurns(agent.id)[0], "The release gate of 1.0.0 is aborted on "));
    EXPECT_TRUE(holds(gateTurns(agent.id)[0], "- Stopped before it finished: cancelled by the release agent: wrong "
                                              "branch."))
        << gateTurns(agent.id)[0];
    EXPECT_EQ(engine().runningGateTasks(), 0u);
    // The aborted gate's stretch is written after its turn went out; the
    // record goes only once that write is done.
    auto *stretches = dynamic_cast<LifecycleStretches *>(&engine().stretches());
    ASSERT_TRUE(stretches);
    ASSERT_TRUE(waitUntil([&] { return stretches->backlog() == 0; }));
}

} // namespace
} // namespace quorl::testing
