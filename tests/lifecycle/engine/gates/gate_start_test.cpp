#include "gate_fixture.h"

#include "conversations/lifecycle/work_format.h"
#include "lifecycle/engine/engine_task.h"
#include "lifecycle/engine/lifecycle_slots.h"
#include "record/queries/proof_queries.h"
#include "record/types/story_test.h"
#include "support/wait_until.h"

#include <fstream>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

class GateStartTest : public GateFixture {
protected:
    // A test that runs until the test lets it go, leaving a mark once it
    // has begun (its gate's check of the checkout before it is then over).
    ProjectTest held(const std::string &name, const std::string &release, std::optional<std::int64_t> atOnce = {})
    {
        const std::string file = (scratch / release).string();
        return approvedTest(name, "touch " + file + ".begun; while [ ! -f " + file + " ]; do sleep 0.02; done",
                            atOnce);
    }
    void let(const std::string &release) { std::ofstream(scratch / release).close(); }
    bool begun(const std::string &release) const { return fs::exists(scratch / (release + ".begun")); }

    Item storySelecting(const std::string &title, std::string_view leading, const std::vector<ProjectTest> &tests)
    {
        Item item = add(itemRecord(title, Resolution::story), leading);
        for (const ProjectTest &test : tests)
            add(StoryTest(item.id, test.id, true, "chosen"));
        return item;
    }

    // Each start a second after the last, as runs follow one another.
    StartedGate start(const QUuid &story, std::vector<QUuid> tests = {}, bool whole = false)
    {
        clock.advance(std::chrono::seconds(1));
        return runTask(engine->startGate(GateKind::story, story, GateRequester::person, std::nullopt, tests, whole));
    }
    std::string startRefusal(const QUuid &story)
    {
        try {
            start(story);
        } catch (const QuorlError &error) {
            return error.message();
        }
        return {};
    }
    GateOutcome outcomeOf(const StartedGate &started)
    {
        EXPECT_TRUE(waitUntil([&] { return started.outcome->hasEnded(); }));
        return runTask(started.outcome->outcome());
    }
    std::vector<GateRun> running(const QUuid &story)
    {
        return runTask(store->perform(
            [story](StoreSession &session) { return runningGateRuns(session, GateKind::story, story); }));
    }
};

TEST_F(GateStartTest, OneRunPerCommitAndANewCommitStopsTheOld)
{
    const ProjectTest test = held("Checkout", "first");
    const Item story = storySelecting("Basket", "51", {test});

    // Two starts at once: the second waits for the first to be recorded and
    // then finds it running on the same commit.
    std::vector<std::string> ends;
    std::optional<StartedGate> first;
    auto starting = [&]() -> QCoro::Task<void> {
        try {
            first = co_await engine->startGate(GateKind::story, story.id, GateRequester::person, std::nullopt, {},
                                               false);
            ends.push_back("started");
        } catch (const QuorlError &error) {
            ends.push_back(error.message());
        }
    };
    auto one = starting();
    auto two = starting();
    ASSERT_TRUE(waitUntil([&] { return ends.size() == 2; }));
    ASSERT_TRUE(first);
    const std::string refusal = "The story gate is already running on " + head().substr(0, 7) + ", started "
                                + WorkFormat::clock(first->run.startedAt)
                                + "; nothing new was started. Quorl reports when it finishes; cancel_gate stops it.";
    EXPECT_EQ(ends, (std::vector<std::string>{"started", refusal}));
    EXPECT_EQ(running(story.id).size(), 1u);
    EXPECT_EQ(engine->runningGateTasks(), 1u);
    EXPECT_EQ(startRefusal(story.id), refusal);

    // The first run reads the checkout's state before its test starts; an
    // edit it meets there spoils the run, as it should, so the new commit
    // comes once the test runs.
    ASSERT_TRUE(waitUntil([&] { return begun("first"); }));
    const std::string moved = commit("basket.txt", "more");
    const StartedGate second = start(story.id);
    EXPECT_TRUE(first->outcome->hasEnded());
    let("first");
    const GateOutcome stopped = outcomeOf(*first);
    EXPECT_EQ(stopped.run.result, GateResult::aborted);
    EXPECT_EQ(stopped.warnings.back(), "Stopped before it finished: a new run of it started on " + moved.substr(0, 7)
                                           + ".");
    EXPECT_EQ(second.run.commitSHA, moved);
    EXPECT_EQ(outcomeOf(second).run.result, GateResult::green);
    EXPECT_EQ(engine->runningGateTasks(), 0u);
    EXPECT_TRUE(running(story.id).empty());
}

TEST_F(GateStartTest, PassesStandOnlyOnTheSameTree)
{
    const ProjectTest unit = approvedTest("Unit", "exit 0");
    const ProjectTest flaky = approvedTest("Once", "test -f " + (scratch / "once").string() + " || { touch "
                                                       + (scratch / "once").string() + "; exit 1; }; exit 0");
    const ProjectTest red = approvedTest("Red", "test -f " + (scratch / "mended").string());
    const Item story = storySelecting("Basket", "51", {unit, flaky, red});
    const GateOutcome redRun = outcomeOf(start(story.id));
    EXPECT_EQ(redRun.run.result, GateResult::red);

    const auto namesRun = [](const GateOutcome &outcome) {
        std::vector<std::string> names;
        for (const GateOutcome::Test &entry : outcome.tests)
            names.push_back(entry.test.name);
        return names;
    };
    const std::vector<std::string> all{"Once", "Red", "Unit"};
    std::ofstream(scratch / "mended").close();
    // A new tree: the passes of the last run were on another tree, so they
    // run again.
    commit("basket.txt", "changed");
    EXPECT_EQ(namesRun(outcomeOf(start(story.id))), all);
    // When every test would stand, all run.
    fs::remove(scratch / "mended");
    EXPECT_EQ(namesRun(outcomeOf(start(story.id))), all);
    // The same tree: the passes stand and only the red test runs.
    std::ofstream(scratch / "mended").close();
    const GateOutcome mended = outcomeOf(start(story.id));
    EXPECT_EQ(namesRun(mended), std::vector<std::string>{"Red"});
    EXPECT_EQ(mended.standing.size(), 2u);
    EXPECT_EQ(mended.run.result, GateResult::green);
    // Another commit on the same tree: a named test runs, the rest stand.
    git(projectRoot, {"commit", "-q", "--allow-empty", "-m", "Nothing"});
    EXPECT_EQ(namesRun(outcomeOf(start(story.id, {unit.id}))), std::vector<std::string>{"Unit"});
    EXPECT_EQ(namesRun(outcomeOf(start(story.id, {}, true))), all);
}

TEST_F(GateStartTest, CancellingEndsASlotWaitAtOnce)
{
    const ProjectTest shared = held("Shared", "holder", 1);
    const ProjectTest before = approvedTest("Before", "exit 0");
    const ProjectTest tail = approvedTest("Tail", "exit 0");
    const Item holding = storySelecting("Holder", "51", {shared});
    const Item waiting = storySelecting("Waiter", "52", {before, shared, tail});
    const StartedGate holder = start(holding.id);
    ASSERT_TRUE(waitUntil([&] { return engine->testSlots(shared.id).running() == 1; }));
    const StartedGate waiter = start(waiting.id);
    ASSERT_TRUE(waitUntil([&] { return engine->testSlots(shared.id).waiting() == 1; }));

    const int cancelled = runTask(engine->cancelGate(GateKind::story, waiting.id, "cancelled by the developer: x"));
    EXPECT_EQ(cancelled, 1);
    // Returned with the waiter ended while the holder still holds its slot.
    EXPECT_TRUE(waiter.outcome->hasEnded());
    EXPECT_FALSE(holder.outcome->hasEnded());
    const GateOutcome ended = runTask(waiter.outcome->outcome());
    EXPECT_EQ(ended.run.result, GateResult::aborted);
    ASSERT_EQ(ended.tests.size(), 3u);
    EXPECT_EQ(ended.tests[0].outcome.result, TestResult::passed);
    EXPECT_EQ(ended.tests[1].outcome.result, TestResult::skipped);
    EXPECT_EQ(ended.tests[2].outcome.result, TestResult::skipped);
    EXPECT_EQ(ended.warnings, std::vector<std::string>{"Stopped before it finished: cancelled by the developer: x."});
    EXPECT_EQ(runTask(engine->cancelGate(GateKind::story, waiting.id, "again")), 0);

    let("holder");
    EXPECT_EQ(outcomeOf(holder).run.result, GateResult::green);
    EXPECT_EQ(engine->testSlots(shared.id).running(), 0);
}

TEST_F(GateStartTest, SettlesOnlyWhatNoTaskRuns)
{
    const Item story = add(itemRecord("Basket", Resolution::story), "51");
    const GateRun left = recordedRun(GateKind::story, story.id, head());
    const GateRun done = recordedRun(GateKind::story, story.id, head());
    runTask(store->transaction([&](StoreSession &session) {
        return finishGate(session, done.id, GateResult::green, {}, std::nullopt);
    }));
    const Surface phone = add(surfaceRecord("Phone"));
    const Surface gone = add(surfaceRecord("Tablet"));
    const QUuid conversation = fixedID("ca11e7");
    Show installing = showRecord(story.id, phone.id, conversation, "look");
    installing.install = InstallResult::installing;
    installing.installAt = clock.now();
    installing = add(installing);
    Show orphan = showRecord(story.id, gone.id, conversation, "look");
    orphan.subtaskID = add(subtaskRecord(story.id, 0, "Tile")).id;
    orphan.install = InstallResult::installing;
    orphan.installAt = clock.now();
    orphan = add(orphan);
    remove<Surface>(gone.id);

    runTask(engine->settleRunsCutShort());
    runTask(engine->settleRunsCutShort());

    EXPECT_EQ(runTask(store->fetch<GateRun>(left.id))->result, GateResult::aborted);
    EXPECT_EQ(runTask(store->fetch<GateRun>(done.id))->result, GateResult::green);
    EXPECT_EQ(runTask(store->fetch<Show>(installing.id))->install, InstallResult::failed);
    EXPECT_EQ(warningsOn(story.id),
              (std::vector<std::string>{
                  "The story gate started " + WorkFormat::clock(left.startedAt)
                      + " was cut short when Quorl stopped; nothing is running it now. Run it again.",
                  "The install on Phone was cut short when Quorl stopped; nothing is installing now. Show it again "
                  "to reinstall.",
                  "The install on its surface was cut short when Quorl stopped; nothing is installing now. Show it "
                  "again to reinstall."}));
    EXPECT_EQ(std::count(log->begin(), log->end(), "keeper reload"), 1);
}

} // namespace
} // namespace quorl::testing
