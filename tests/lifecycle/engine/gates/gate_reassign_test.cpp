#include "core/files/file_access.h"
#include "engine_fixture.h"
#include "git_in_folder.h"
#include "lifecycle/engine/engine_task.h"
#include "record/queries/history_queries.h"
#include "record/setup/project_test.h"
#include "record/types/gate_run.h"
#include "record/types/item.h"
#include "record/types/story_test.h"
#include "record_builders.h"
#include "support/wait_until.h"

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

class GateReassignTest : public EngineTest {
protected:
    void commitReadme()
    {
        gitIn(project, {"init", "-q", "-b", "main"});
        writeFileAtomically(project / "README.md", "# Shop\n");
        gitIn(project, {"add", "README.md"});
        gitIn(project, {"commit", "-q", "-m", "First"});
    }
    // A story whose gate runs a test that never ends by itself.
    std::pair<Item, ProjectTest> heldStory(ProjectStore &record)
    {
        ProjectTest held = testRecord("Held");
        held.command = "while true; do sleep 0.02; done";
        held = runTask(record.insert(held));
        const Item story = runTask(record.insert(itemRecord("Basket", Resolution::story)));
        runTask(record.insert(StoryTest(story.id, held.id, true, "chosen")));
        return {story, held};
    }
};

// A record change drops the engine while its gate runs: the gate winds down
// through the shared store and records itself, and the next engine's
// settling finds nothing left to cut short.
TEST_F(GateReassignTest, TheOldEnginesGateEndsAbortedOnceAndIsNotCutShort)
{
    commitReadme();
    wiring.settling = [this]() -> QCoro::Task<void> {
        auto settling = engine().LifecycleEngine::settleRunsCutShort();
        co_await std::move(settling);
    };
    openProject();
    const std::shared_ptr<ProjectStore> record = session->record();
    const auto made = heldStory(*record);
    const Item story = made.first;
    const ProjectTest held = made.second;

    ObservedEngine *first = &engine();
    const StartedGate started =
        runTask(first->startGate(GateKind::story, story.id, GateRequester::person, std::nullopt, {}, false));
    const fs::path log = record->url().parent_path() / "logs" / "gates" / storedUUID(started.run.id)
                         / ("1-held-" + storedUUID(held.id).substr(0, 6) + ".log");
    ASSERT_TRUE(waitUntil([&] { return fs::exists(log); }));

    session->setRecord(record);

    ASSERT_EQ(wiring.engines.size(), 2u);
    ASSERT_TRUE(waitUntil([&] { return started.outcome->hasEnded(); }));
    const GateOutcome outcome = runTask(started.outcome->outcome());
    EXPECT_EQ(outcome.run.result, GateResult::aborted);
    // The new engine settles once the old gate has ended; give it the turn.
    ASSERT_TRUE(waitUntil([&] {
        const auto events = runTask(record->perform([&](StoreSession &session) { return eventsFor(session, story.id); }));
        return std::any_of(events.begin(), events.end(), [](const Event &event) { return event.kind == EventKind::gateFinished; });
    }));
    runTask(engine().LifecycleEngine::settleRunsCutShort());
    const auto events = runTask(record->perform([&](StoreSession &session) { return eventsFor(session, story.id); }));
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const Event &event) { return event.kind == EventKind::gateFinished; }),
              1);
    EXPECT_TRUE(std::none_of(events.begin(), events.end(), [](const Event &event) {
        return event.detail && event.detail->find("cut short") != std::string::npos;
    }));
}

// What a page's wait on a story gate came to: "ended", or the sentence it
// threw.
QCoro::Task<void> waitOnGate(std::shared_ptr<LifecycleActing> actions, QUuid story, std::shared_ptr<std::string> end)
{
    try {
        auto running = actions->runStoryGate(story);
        co_await std::move(running);
        *end = "ended";
    } catch (const std::exception &error) {
        *end = error.what();
    }
}

// The page holds the engine's actions through its wait, so a record change
// that replaces the engine ends the wait with the aborted run instead of
// resuming it in a destroyed engine.
TEST_F(GateReassignTest, APagesWaitOnAGateEndsCleanlyWhenTheRecordIsReassigned)
{
    commitReadme();
    openProject();
    const std::shared_ptr<ProjectStore> record = session->record();
    const Item story = heldStory(*record).first;

    auto end = std::make_shared<std::string>();
    auto waiting = waitOnGate(session->actions(), story.id, end);
    ASSERT_TRUE(waitUntil([&] { return engine().runningGateTasks() == 1; }));
    session->setRecord(record);
    ASSERT_EQ(wiring.engines.size(), 2u);
    ASSERT_TRUE(waitUntil([&] { return !end->empty(); }));
    EXPECT_EQ(*end, "ended");
    const auto runs = runTask(record->list<GateRun>());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].requestedBy, GateRequester::person);
    EXPECT_EQ(runs[0].result, GateResult::aborted);
    // The new engine answers the pages now.
    EXPECT_EQ(dynamic_cast<LifecycleEngine *>(session->actions().get()), &engine());
}

} // namespace
} // namespace quorl::testing
