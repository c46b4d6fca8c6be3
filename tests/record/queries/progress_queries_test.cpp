#include "operations_fixture.h"

#include "record/operations/finding_operations.h"
#include "record/types/gate_run.h"
#include "record/operations/input_operations.h"
#include "record/queries/person_queries.h"
#include "record/types/phase.h"
#include "record/queries/progress_queries.h"
#include "record/operations/question_operations.h"
#include "record/operations/stretch_operations.h"

namespace quorl::testing {
namespace {

class ProgressQueriesTest : public OperationsTest {
protected:
    Stretch open(StretchKind kind, const QUuid &subject, StretchSubjectKind subjectKind)
    {
        return openStretch(session(), projectID(), kind, subjectKind, subject);
    }

    Input openOn(InputKind kind, const QUuid &aboutID)
    {
        return session().transaction([&] {
            return openInputRow(session(),
                                Input(kind, aboutID, std::nullopt, std::nullopt, session().now(), Party::quorl(),
                                      std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                      std::nullopt));
        });
    }

    Epic m_epic = addEpic("Accounts");
    RoleConversation m_developer = addConversation();
    Item m_story = [this] {
        Item story = addStory("Sign in");
        story.epicID = m_epic.id;
        story.developerConversationID = m_developer.id;
        return update(story);
    }();
    Surface m_surface = addSurface("Phone");
};

TEST_F(ProgressQueriesTest, AgentWorkingFollowsTheDevelopersOpenStretch)
{
    EXPECT_FALSE(storyProgress(session(), m_story.id).agentWorking);
    open(StretchKind::working, m_developer.id, StretchSubjectKind::conversation);
    EXPECT_TRUE(storyProgress(session(), m_story.id).agentWorking);
    EXPECT_TRUE(epicProgress(session(), m_epic.id).agentWorking);
    closeStretch(session(), StretchKind::working, StretchSubjectKind::conversation, m_developer.id);
    EXPECT_FALSE(storyProgress(session(), m_story.id).agentWorking);
}

TEST_F(ProgressQueriesTest, ARunningGateIsBackgroundWork)
{
    open(StretchKind::runningGate, m_story.id, StretchSubjectKind::story);
    const StoryProgress progress = storyProgress(session(), m_story.id);
    EXPECT_TRUE(progress.backgroundWork);
    EXPECT_FALSE(progress.agentWorking);
}

// Both flags come from one look at the open stretches: each kind counts
// for its own flag only, and a closed stretch for neither.
TEST_F(ProgressQueriesTest, WorkingAndBackgroundWorkAreToldApart)
{
    struct Flags {
        bool working;
        bool background;
        bool operator==(const Flags &) const = default;
    };
    const auto flags = [this] {
        const StoryProgress progress = storyProgress(session(), m_story.id);
        return Flags{progress.agentWorking, progress.backgroundWork};
    };
    open(StretchKind::waitingForInput, m_story.id, StretchSubjectKind::story);
    EXPECT_EQ(flags(), (Flags{false, false}));
    open(StretchKind::backgroundTask, m_developer.id, StretchSubjectKind::conversation);
    EXPECT_EQ(flags(), (Flags{false, true}));
    open(StretchKind::working, m_developer.id, StretchSubjectKind::conversation);
    EXPECT_EQ(flags(), (Flags{true, true}));
    closeStretch(session(), StretchKind::backgroundTask, StretchSubjectKind::conversation, m_developer.id);
    EXPECT_EQ(flags(), (Flags{true, false}));
    closeStretch(session(), StretchKind::working, StretchSubjectKind::conversation, m_developer.id);
    EXPECT_EQ(flags(), (Flags{false, false}));
}

TEST_F(ProgressQueriesTest, OpenInputsAboutShowsAndTheDevelopersQuestions)
{
    const Show show = addShow(m_story.id, m_surface.id, m_developer.id);
    const Input look = openOn(InputKind::look, show.id);
    const Show deleted = addShow(m_story.id, m_surface.id, m_developer.id);
    openOn(InputKind::direction, deleted.id);
    session().remove<Show>(deleted.id);
    const Question question = ask(session(), "Which?", std::nullopt, {}, std::nullopt, QuestionRoute::person,
                                  m_developer.id, std::nullopt, std::nullopt, std::nullopt);
    const QUuid questionInput = inputsAbout(session(), question.id, true).front().id;
    const Item other = addItem("Elsewhere");
    requestInvestigate(session(), other.id, std::nullopt);

    std::vector<QUuid> ids;
    for (const Input &input : storyProgress(session(), m_story.id).openInputs)
        ids.push_back(input.id);
    EXPECT_EQ(ids, (std::vector<QUuid>{look.id, questionInput}));
    EXPECT_EQ(epicProgress(session(), m_epic.id).openInputs.size(), 2u);
}

TEST_F(ProgressQueriesTest, AnEpicWithoutStoriesStillReadsItsInputs)
{
    const Epic lonely = addEpic("Lonely", "hash");
    openOn(InputKind::greenLight, lonely.id);
    EXPECT_EQ(epicProgress(session(), lonely.id).openInputs.size(), 1u);
}

TEST_F(ProgressQueriesTest, PhaseRunsHaveAnEntryOnlyWhereThereIsARun)
{
    std::vector<Phase> phases;
    for (int position = 1; position <= 3; ++position)
        phases.push_back(session().insert(Phase(m_epic.id, position, "p", "q")));
    session().insert(GateRun(GateKind::phase, phases[1].id, "abc", GateRequester::quorl, session().now()));
    session().insert(GateRun(GateKind::release, m_epic.id, "rel", GateRequester::quorl, session().now()));
    advance();
    session().insert(GateRun(GateKind::epic, m_epic.id, "whole", GateRequester::quorl, session().now()));
    const EpicProgress progress = epicProgress(session(), m_epic.id);
    EXPECT_EQ(progress.latestPhaseRuns.size(), 1u);
    EXPECT_EQ(progress.latestPhaseRuns.count(phases[1].id), 1u);
    ASSERT_TRUE(progress.latestReleaseRun);
    EXPECT_EQ(progress.latestReleaseRun->commitSHA, "whole");
}

TEST_F(ProgressQueriesTest, WarningsOnASubtaskReachTheStory)
{
    const Subtask subtask = addSubtask(m_story.id, 0);
    warn(session(), EventSubjectKind::subtask, subtask.id, "stalled", std::nullopt);
    const StoryProgress progress = storyProgress(session(), m_story.id);
    ASSERT_EQ(progress.latestWarnings.size(), 1u);
    EXPECT_EQ(progress.latestWarnings[0].detail, "stalled");
    EXPECT_EQ(progress.subtasks.size(), 1u);
    EXPECT_FALSE(segmentsOfStory(session(), m_story.id).empty());
    EXPECT_FALSE(segmentsOfEpic(session(), m_epic.id).empty());
}

} // namespace
} // namespace quorl::testing
