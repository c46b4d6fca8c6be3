#include "queue_fixture.h"

#include "app/conversations/conversation_runtime.h"
#include "lifecycle/engine/environments/disk_space.h"
#include "project/project_queue_settings.h"
#include "record/operations/stage_completion_operations.h"
#include "record/queries/proof_queries.h"
#include "record/queries/work_queries.h"
#include "record/releases/release.h"
#include "record/releases/release_epic.h"
#include "record/releases/release_queries.h"
#include "record/setup/environment.h"
#include "record/setup/project_test.h"
#include "record/types/epic.h"
#include "record/types/event.h"
#include "record/types/gate_run.h"
#include "record/types/item.h"
#include "record/types/party.h"
#include "record/types/phase.h"
#include "record/types/story_test.h"
#include "support/wait_until.h"

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;

class QueueGateTest : public QueueTest {
protected:
    // A picked-up epic whose one phase has all its stories merged.
    Epic mergedPhaseEpic(Phase &made)
    {
        const Epic epic = pickedUpEpic("Search");
        made = phase(epic, 0);
        const Item story = storyIn(epic, made, "Index", 0);
        runTask(store().perform([id = story.id](StoreSession &session) {
            complete(session, Stage::story(StoryStage::merged), id, Party::quorl());
        }));
        freshnessNote(epic);
        return epic;
    }
    std::string tipOf(const Epic &epic)
    {
        return git(project, {"rev-parse", *runTask(engine().environment(epic))->branch});
    }
    // The epic's retro conversations.
    std::size_t retros()
    {
        std::size_t count = 0;
        for (const auto &runtime : session->projectConversations())
            count += runtime->record().role == ConversationRole::retro;
        return count;
    }
    // The phase's stories select one approved test that passes.
    void passingTest(const Phase &phase)
    {
        ProjectTest unit = testRecord("Unit");
        unit.command = "exit 0";
        unit = runTask(store().insert(std::move(unit)));
        const auto stories =
            runTask(store().perform([id = phase.id](StoreSession &session) { return storiesOfPhase(session, id); }));
        for (const Item &story : stories)
            runTask(store().insert(StoryTest(story.id, unit.id, true, "it proves the story")));
    }
    // Ends what the queue and the engine still run by themselves.
    void settle()
    {
        ASSERT_TRUE(waitUntil([&] {
            return queue->gating.empty() && !queue->isLooking() && engine().releaseBeginningsRunning() == 0;
        })) << queue->issue().value_or("");
    }
};

TEST_F(QueueGateTest, AGateFinishedBadlyOnTheTipWaitsWithItsLine)
{
    openQueue();
    Phase made = phaseRecord(QUuid(), 0, "");
    const Epic epic = mergedPhaseEpic(made);
    const std::string tip = tipOf(epic);
    struct Case {
        std::optional<GateResult> result;
        std::string state;
    };
    for (const Case &c : std::vector<Case>{{GateResult::red, "red"}, {GateResult::aborted, "aborted"}}) {
        runTask(store().insert(GateRun(GateKind::phase, made.id, tip, GateRequester::quorl, clock.now(), clock.now(),
                                       c.result)));
        clock.advance(1s);
        tick();
        EXPECT_EQ(queue->waiting(), "Phase 1 of \u2018Search\u2019: its phase gate is " + c.state + " on the tip");
        EXPECT_TRUE(queue->gateRunTasks().empty());
    }
}

TEST_F(QueueGateTest, AGateWaitsForDiskAndAGateThatCannotStartIsReportedOnce)
{
    openQueue();
    Phase made = phaseRecord(QUuid(), 0, "");
    const Epic epic = mergedPhaseEpic(made);
    settings(R"({"quorl": {"diskFloorGB": 20}})");
    queue->freeDiskKB = [] { return std::optional<std::int64_t>(15 * 1048576); };
    tick();
    const auto shortfall = diskFloorShortfall(20, 15 * 1048576);
    ASSERT_TRUE(shortfall);
    EXPECT_TRUE(holds(*queue->waiting(), "Phase 1 of \u2018Search\u2019: its phase gate waits for disk: " + *shortfall))
        << *queue->waiting();

    queue->freeDiskKB = [] { return std::optional<std::int64_t>(); };
    tick();
    ASSERT_EQ(queue->gateRunTasks().size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return queue->gating.empty(); }));
    const std::vector<std::string> warned = warnings(made.id);
    ASSERT_EQ(warned.size(), 1u);
    EXPECT_TRUE(warned[0].starts_with("Phase 1 of \u2018Search\u2019: its phase gate could not run: ")) << warned[0];
    tick();
    EXPECT_EQ(queue->gateRunTasks().size(), 1u);
    clock.advance(300s);
    tick();
    EXPECT_EQ(queue->gateRunTasks().size(), 2u);
    ASSERT_TRUE(waitUntil([&] { return queue->gating.empty(); }));
    EXPECT_EQ(warnings(made.id).size(), 1u);
}

TEST_F(QueueGateTest, AnEpicWhoseGateIsDoneGetsOneRetro)
{
    openQueue();
    const Epic epic = pickedUpEpic("Search");
    runTask(store().perform([id = epic.id](StoreSession &session) {
        complete(session, Stage::epic(EpicStage::phases), id, Party::quorl());
        complete(session, Stage::epic(EpicStage::gate), id, Party::quorl());
    }));
    tick();
    EXPECT_EQ(retros(), 1u) << queue->issue().value_or("");
    EXPECT_FALSE(queue->failed.contains(epic.id));
    tick();
    EXPECT_EQ(retros(), 1u);
}


TEST_F(QueueGateTest, AMergedPhaseGetsItsGateThenTheEpicItsGateThenItsRetroInThatOrder)
{
    openQueue();
    Phase made = phaseRecord(QUuid(), 0, "");
    const Epic epic = mergedPhaseEpic(made);
    passingTest(made);

    // Each gate that ends pokes the queue, whose next look takes the next
    // step by itself.
    queue->poke();
    ASSERT_TRUE(waitUntil([&] { return retros() == 1 && queue->gating.empty() && !queue->isLooking(); }))
        << queue->issue().value_or("") << queue->waiting().value_or("");
    std::vector<std::string> road;
    for (const Event &event : runTask(store().list<Event>())) {
        const bool ours = event.subjectID == made.id || event.subjectID == epic.id;
        if (ours && event.kind == EventKind::gateStarted)
            road.push_back(std::string(event.subjectKind == EventSubjectKind::phase ? "phase" : "epic") + " gate started");
        if (ours && event.kind == EventKind::gateFinished)
            road.push_back(std::string(event.subjectKind == EventSubjectKind::phase ? "phase" : "epic") + " gate finished");
        if (event.kind == EventKind::conversationOpened && event.detail == "retro")
            road.push_back("retro opened");
    }
    EXPECT_EQ(road, (std::vector<std::string>{"phase gate started", "phase gate finished", "epic gate started",
                                              "epic gate finished", "retro opened"}));
    const auto latest = [&](GateKind kind, const QUuid &subject) {
        return runTask(store().perform(
            [kind, subject](StoreSession &session) { return latestGateRun(session, kind, subject); }));
    };
    EXPECT_EQ(latest(GateKind::phase, made.id)->result, GateResult::green);
    EXPECT_EQ(latest(GateKind::epic, epic.id)->result, GateResult::green);
    EXPECT_EQ(queue->gateRunTasks().size(), 2u);
    EXPECT_TRUE(queue->failed.empty());
    EXPECT_FALSE(queue->issue());

    // The next look finds nothing more to start.
    tick();
    EXPECT_EQ(queue->gateRunTasks().size(), 2u);
    EXPECT_EQ(retros(), 1u);
}

TEST_F(QueueGateTest, UnderAUsageLimitGatesStillRunAndReleasesAreDrivenButNoRetroStarts)
{
    openQueue();
    Phase made = phaseRecord(QUuid(), 0, "");
    mergedPhaseEpic(made);
    passingTest(made);
    // An epic waiting for its report card, and one of tonight's that is
    // ready to go out.
    const Epic gated = pickedUpEpic("Payments");
    Epic tonight = epicRecord("Tonight: Typos");
    tonight.tonight = true;
    tonight = runTask(store().insert(std::move(tonight)));
    runTask(store().perform([gated = gated.id, tonight = tonight.id](StoreSession &session) {
        for (const QUuid &id : {gated, tonight}) {
            complete(session, Stage::epic(EpicStage::phases), id, Party::quorl());
            complete(session, Stage::epic(EpicStage::gate), id, Party::quorl());
        }
    }));
    queue->limitHeld = [] { return true; };
    tick();

    EXPECT_TRUE(queue->waiting() && queue->waiting()->starts_with("a usage limit holds the account"))
        << queue->waiting().value_or("");
    EXPECT_EQ(queue->gateRunTasks().size(), 1u) << "the phase gate starts";
    EXPECT_EQ(retros(), 0u);
    const auto released = runTask(store().perform([](StoreSession &session) {
        std::vector<std::vector<QUuid>> epics;
        for (const Release &release : releases(session)) {
            std::vector<QUuid> ids;
            for (const ReleaseEpic &link : epicsOfRelease(session, release.id))
                ids.push_back(link.epicID);
            if (release.isStarted())
                epics.push_back(ids);
        }
        return epics;
    }));
    EXPECT_EQ(released, (std::vector<std::vector<QUuid>>{{tonight.id}})) << "tonight's epic goes out in a release";
    settle();
    EXPECT_EQ(retros(), 0u);
}

} // namespace
} // namespace quorl::testing
