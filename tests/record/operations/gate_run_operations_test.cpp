#include "transitions_fixture.h"

#include "record/operations/gate_run_operations.h"
#include "record/queries/proof_queries.h"
#include "record/releases/release.h"
#include "record/operations/stage_completion_operations.h"
#include "record/queries/work_queries.h"

#include <set>
#include <tuple>

namespace quorl::testing {
namespace {

class GateRunOperationsTest : public TransitionsTest {
protected:
    GateRun run(GateKind kind, const QUuid &subject, std::optional<GateResult> result,
                std::vector<GateTestOutcome> tests = {})
    {
        advance();
        const GateRun started = startGate(session(), kind, subject, "c1", GateRequester::quorl);
        if (!result)
            return started;
        return finishGate(session(), started.id, *result, tests, std::nullopt);
    }
    bool phasesComplete(const QUuid &epicID)
    {
        return liveCompletion(session(), Stage::epic(EpicStage::phases), epicID).has_value();
    }

    Epic m_epic = buildingEpic("Accounts");
    Phase m_first = addPhase(m_epic.id, 0);
    Phase m_second = addPhase(m_epic.id, 1);
};

TEST_F(GateRunOperationsTest, FinishingKeepsEveryOutcomeInOrderAndTheResult)
{
    const Item story = addStory("Sign in");
    const ProjectTest unit = addTest("unit");
    const ProjectTest ui = addTest("ui");
    const GateRun started = startGate(session(), GateKind::story, story.id, "abc", GateRequester::developer);
    EXPECT_TRUE(started.isRunning());
    EXPECT_EQ(started.startedAt, session().now());
    advance();
    const GateRun finished = finishGate(session(), started.id, GateResult::red,
                                        {{ui.id, TestResult::failed, 900, true},
                                         {unit.id, TestResult::passed, std::nullopt, false}},
                                        "/logs/run");
    EXPECT_EQ(finished.result, GateResult::red);
    EXPECT_EQ(finished.finishedAt, session().now());
    EXPECT_EQ(finished.logPath, "/logs/run");
    std::set<std::tuple<QUuid, TestResult, std::optional<std::int64_t>, bool>> rows;
    for (const GateRunTest &row : testsOfGateRun(session(), started.id)) {
        EXPECT_EQ(row.gateRunID, started.id);
        rows.emplace(row.testID, row.result, row.durationMs, row.reran);
    }
    const std::set<std::tuple<QUuid, TestResult, std::optional<std::int64_t>, bool>> expected{
        {ui.id, TestResult::failed, 900, true}, {unit.id, TestResult::passed, std::nullopt, false}};
    EXPECT_EQ(rows, expected);
    EXPECT_FALSE(liveCompletion(session(), Stage::story(StoryStage::gate), story.id));
    const Event last = eventsOf(story.id).back();
    EXPECT_EQ(last.detail, "story gate red");
    EXPECT_EQ(last.commitSHA, "abc");
}

TEST_F(GateRunOperationsTest, ARunCutShortFinishesAbortedWithoutOutcomes)
{
    const GateRun cut = run(GateKind::epic, m_epic.id, GateResult::aborted);
    EXPECT_EQ(cut.logPath, std::nullopt);
    EXPECT_TRUE(testsOfGateRun(session(), cut.id).empty());
    const History expected{{"gate_started", "epic gate"}, {"gate_finished", "epic gate aborted"}};
    const auto lines = history(m_epic.id);
    EXPECT_EQ(History(lines.end() - 2, lines.end()), expected);
}

TEST_F(GateRunOperationsTest, APhaseGateCompletesThePhasesOnlyWhenEveryLatestRunIsGreen)
{
    run(GateKind::phase, m_first.id, GateResult::green);
    EXPECT_FALSE(phasesComplete(m_epic.id)) << "the second phase has no run";
    run(GateKind::phase, m_second.id, GateResult::red);
    EXPECT_FALSE(phasesComplete(m_epic.id));
    run(GateKind::phase, m_second.id, std::nullopt);
    run(GateKind::phase, m_first.id, GateResult::green);
    EXPECT_FALSE(phasesComplete(m_epic.id)) << "the second phase's latest run is still going";
    run(GateKind::phase, m_second.id, GateResult::green);
    const auto done = liveCompletion(session(), Stage::epic(EpicStage::phases), m_epic.id);
    ASSERT_TRUE(done);
    EXPECT_EQ(done->completedBy, Party::quorl());
}

TEST_F(GateRunOperationsTest, AGreenRunCompletesItsStageOnceAndSomeKindsNone)
{
    const Item story = addStory("Sign in");
    run(GateKind::story, story.id, GateResult::green);
    run(GateKind::story, story.id, GateResult::green);
    EXPECT_EQ(completionsOf(session(), StageSubject::story(story.id), true).size(), 1u);
    EXPECT_EQ(history(story.id).back().second, "story gate green");

    run(GateKind::epic, m_epic.id, GateResult::green);
    EXPECT_TRUE(liveCompletion(session(), Stage::epic(EpicStage::gate), m_epic.id));

    const Release release = session().insert(Release(ReleaseKind::minor, ReleaseDeploys::word));
    const ProjectTest test = addTest("smoke");
    const auto before = completionsOf(session(), StageSubject::release(release.id), true);
    run(GateKind::release, release.id, GateResult::green);
    run(GateKind::test, test.id, GateResult::green);
    EXPECT_EQ(completionsOf(session(), StageSubject::release(release.id), true), before);
    EXPECT_EQ(history(release.id).front().second, "release gate");
    EXPECT_EQ(history(test.id).back().second, "test gate green");
}

TEST_F(GateRunOperationsTest, AFailedFinishLeavesTheRunRunningWithoutItsOutcomes)
{
    Item story = addStory("Sign in");
    const GateRun started = startGate(session(), GateKind::story, story.id, "c1", GateRequester::developer);
    story.resolution = Resolution::wontDo;
    update(story);
    const QUuid test = addTest("unit").id;
    EXPECT_THROW(finishGate(session(), started.id, GateResult::green, {{test, TestResult::passed, 5, false}}, "/logs"),
                 QuorlError);
    EXPECT_TRUE(session().require<GateRun>(started.id).isRunning());
    EXPECT_TRUE(testsOfGateRun(session(), started.id).empty());
    EXPECT_EQ(history(story.id).back().first, "gate_started");
}

} // namespace
} // namespace quorl::testing
