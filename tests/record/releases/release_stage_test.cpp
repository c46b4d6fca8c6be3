#include "release_fixture.h"

#include "record/releases/release_composition_operations.h"
#include "record/releases/release_progression_operations.h"
#include "record/releases/release_stage.h"
#include "record/operations/stage_completion_operations.h"

namespace quorl::testing {
namespace {

using ReleaseStageTest = ReleaseTest;

TEST_F(ReleaseStageTest, PlannedAndReleasedIgnoreGateRuns)
{
    const Release planned = createRelease(session(), ReleaseKind::minor, {readyEpic("A").id});
    addReleaseGate(planned.id, GateResult::green);
    EXPECT_EQ(releaseStage(session(), planned.id), ReleaseStage::planned);
    EXPECT_FALSE(releaseGateRun(session(), planned.id));

    const Release out = branchedRelease({readyEpic("B").id});
    released(session(), out.id, "rel");
    advance();
    addReleaseGate(out.id, GateResult::red);
    EXPECT_EQ(releaseStage(session(), out.id), ReleaseStage::released);
}

TEST_F(ReleaseStageTest, TheCurrentStageOfAReleaseIsItsDerivedStageUntilReleased)
{
    const Release planned = createRelease(session(), ReleaseKind::minor, {readyEpic("A").id});
    EXPECT_EQ(currentStage(session(), StageSubject::release(planned.id)), Stage::release(ReleaseStage::planned));

    const Release release = startedRelease({readyEpic("B").id});
    addReleaseGate(release.id, GateResult::green);
    EXPECT_EQ(currentStage(session(), StageSubject::release(release.id)), Stage::release(ReleaseStage::deploy));

    const Release out = branchedRelease({readyEpic("C").id});
    released(session(), out.id, "rel");
    EXPECT_EQ(currentStage(session(), StageSubject::release(out.id)), std::nullopt);
}

TEST_F(ReleaseStageTest, TheLaterCreatedOfTwoRunsStartedTogetherCounts)
{
    const Release release = startedRelease({readyEpic("A").id});
    const GateRun green = addReleaseGate(release.id, GateResult::green);
    const GateRun red = addReleaseGate(release.id, GateResult::red);
    ASSERT_EQ(green.startedAt, red.startedAt);
    EXPECT_EQ(releaseGateRun(session(), release.id)->id, red.id);
    EXPECT_EQ(releaseStage(session(), release.id), ReleaseStage::tests);

    session().remove<GateRun>(red.id);
    EXPECT_EQ(releaseGateRun(session(), release.id)->id, green.id) << "a deleted run does not count";
    EXPECT_EQ(releaseStage(session(), release.id), ReleaseStage::deploy);
}

TEST_F(ReleaseStageTest, OnlyTheReleasesOwnRunsCount)
{
    const Release release = startedRelease({readyEpic("A").id});
    const Release other = startedRelease({readyEpic("B").id});
    addReleaseGate(other.id, GateResult::green);
    session().insert(GateRun(GateKind::epic, release.id, "abc", GateRequester::quorl, session().now(), session().now(),
                             GateResult::green));
    EXPECT_EQ(releaseStage(session(), release.id), ReleaseStage::build);
    EXPECT_EQ(releaseStage(session(), other.id), ReleaseStage::deploy);
}

} // namespace
} // namespace quorl::testing
