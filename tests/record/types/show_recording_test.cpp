#include "transitions_fixture.h"

#include "record/queries/person_queries.h"
#include "record/operations/show_operations.h"
#include "record/operations/stage_completion_operations.h"
#include "record/queries/work_queries.h"

namespace quorl::testing {
namespace {

class ShowRecordingTest : public TransitionsTest {
protected:
    RecordedShow show(const Item &item, std::optional<QUuid> subtask = std::nullopt,
                      std::optional<std::string> address = std::nullopt, std::vector<OptionDraft> options = {})
    {
        return recordShow(session(), item.id, subtask, m_surface.id, m_developer.id, "c1", "The\nform", address,
                          options, 4, std::nullopt);
    }

    Item m_story = addStory("Sign in");
    Surface m_surface = addSurface("Phone");
    RoleConversation m_developer = addConversation();
};

TEST_F(ShowRecordingTest, TheInputKindFollowsThePartAndTheItem)
{
    const Subtask plain = addSubtask(m_story.id, 0);
    const Subtask prototype = addSubtask(m_story.id, 1, true);
    const Item idea = addItem("Idea");
    const struct {
        const char *what;
        Item item;
        std::optional<QUuid> subtask;
        InputKind kind;
    } cases[] = {
        {"a plain subtask", m_story, plain.id, InputKind::look},
        {"a prototype subtask", m_story, prototype.id, InputKind::direction},
        {"the whole story", m_story, std::nullopt, InputKind::look},
        {"an item in Planning", idea, std::nullopt, InputKind::direction},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const RecordedShow recorded = show(c.item, c.subtask);
        EXPECT_EQ(recorded.input.kind, c.kind);
        EXPECT_EQ(recorded.input.aboutID, recorded.show.id);
        EXPECT_EQ(recorded.input.surfaceID, m_surface.id);
        EXPECT_EQ(recorded.input.minutes, 4);
        EXPECT_EQ(recorded.input.openedBy, Party::conversation(m_developer.id));
        const Event event = eventsOf(c.subtask.value_or(c.item.id)).front();
        EXPECT_EQ(event.kind, EventKind::showRecorded);
        EXPECT_EQ(event.detail, "The · form");
        EXPECT_EQ(event.commitSHA, "c1");
        EXPECT_EQ(event.conversationID, m_developer.id);
    }
}

TEST_F(ShowRecordingTest, OnePartWaitsForOneVerdictAtATime)
{
    const Subtask first = addSubtask(m_story.id, 0);
    const Subtask second = addSubtask(m_story.id, 1);
    const RecordedShow waiting = show(m_story, first.id);
    EXPECT_NO_THROW(show(m_story, second.id));
    EXPECT_NO_THROW(show(m_story));
    EXPECT_THROW(show(m_story, first.id), QuorlError);
    judge(session(), waiting.show.id, ShowVerdict::sentBack, "Again");
    EXPECT_NO_THROW(show(m_story, first.id));
}

TEST_F(ShowRecordingTest, ABlankAddressIsAbsentAndOptionsAreNumbered)
{
    const RecordedShow blank = show(m_story, std::nullopt, "  \n");
    EXPECT_EQ(blank.show.address, std::nullopt);
    const Item other = addStory("Other");
    const RecordedShow kept
        = show(other, std::nullopt, " http://x ", {{"Blue", "", true}, {"Green", "calmer", false}});
    EXPECT_EQ(kept.show.address, " http://x ");
    const auto options = optionsOf(session(), kept.show.id);
    ASSERT_EQ(options.size(), 2u);
    EXPECT_EQ(options[1].title, "Green");
    EXPECT_EQ(options[1].position, 1);
}

TEST_F(ShowRecordingTest, ApprovingTheWholeStoryCompletesItsBuildOnce)
{
    const RecordedShow recorded = show(m_story);
    const Show approved = approve(session(), recorded.show.id, "Fine\n  ship it");
    EXPECT_EQ(approved.verdictNote, "Fine\n  ship it");
    EXPECT_EQ(session().require<Input>(recorded.input.id).answer, "Fine\n  ship it");
    EXPECT_EQ(liveCompletion(session(), Stage::story(StoryStage::build), m_story.id)->completedBy, Party::quorl());
    const auto lines = history(m_story.id);
    EXPECT_EQ(lines[lines.size() - 2].second, "approved: Fine · ship it");
    EXPECT_EQ(lines.back().second, "build");
}

TEST_F(ShowRecordingTest, ADirectionOnTheWholeItemCompletesNothing)
{
    const Item idea = addItem("Idea");
    const RecordedShow recorded = show(idea);
    judge(session(), recorded.show.id, ShowVerdict::directionRight, std::nullopt);
    EXPECT_TRUE(completionsOf(session(), StageSubject::story(idea.id), true).empty());
    EXPECT_EQ(history(idea.id).back().second, "direction_right");
}

TEST_F(ShowRecordingTest, ReopeningASubtaskShowVoidsOnlyTheSubtasksStage)
{
    const Subtask subtask = addSubtask(m_story.id, 0);
    complete(session(), Stage::story(StoryStage::draft), m_story.id, Party::person());
    const RecordedShow first = show(m_story, subtask.id);
    approve(session(), first.show.id, std::nullopt);
    complete(session(), Stage::story(StoryStage::build), m_story.id, Party::quorl());
    ASSERT_TRUE(liveCompletion(session(), Stage::story(StoryStage::subtasks), m_story.id));
    advance();

    const RoleConversation other = addConversation();
    const RecordedShow again
        = reopenSignoff(session(), first.show.id, "Bigger\nbutton", "Too\nsmall", "c9", other.id, 3);
    EXPECT_FALSE(liveCompletion(session(), Stage::story(StoryStage::subtasks), m_story.id));
    EXPECT_TRUE(liveCompletion(session(), Stage::story(StoryStage::build), m_story.id));
    EXPECT_EQ(currentStage(session(), StageSubject::story(m_story.id)), Stage::story(StoryStage::subtasks));

    const Show old = session().require<Show>(first.show.id);
    EXPECT_EQ(old.reopenedAt, session().now());
    EXPECT_EQ(old.verdict, ShowVerdict::approved);
    EXPECT_EQ(again.show.subtaskID, subtask.id);
    EXPECT_EQ(again.show.whatToCheck, "Bigger\nbutton");
    EXPECT_EQ(again.show.conversationID, other.id);
    EXPECT_EQ(again.input.kind, InputKind::look);
    EXPECT_EQ(again.input.minutes, 3);
    const Event reopened = eventsOf(m_story.id).back();
    EXPECT_EQ(reopened.kind, EventKind::stageReopened);
    EXPECT_EQ(reopened.detail, "Too · small");
    EXPECT_EQ(reopened.commitSHA, "c9");
    EXPECT_EQ(history(subtask.id).back(),
              std::pair(std::string("show_recorded"), std::optional<std::string>("Bigger · button")));
}

TEST_F(ShowRecordingTest, ReopeningWithoutACompletionStillRecordsTheNewShow)
{
    const Item idea = addItem("Idea");
    const RecordedShow first = show(idea, std::nullopt, "http://proto");
    judge(session(), first.show.id, ShowVerdict::directionRight, std::nullopt);
    const RecordedShow again = reopenSignoff(session(), first.show.id, "New colours", "Brand changed", "c2",
                                             m_developer.id, std::nullopt);
    EXPECT_EQ(again.show.address, "http://proto");
    EXPECT_EQ(again.input.kind, InputKind::direction);
    const History expected{{"show_recorded", "The · form"},
                           {"verdict", "direction_right"},
                           {"stage_reopened", "Brand changed"},
                           {"show_recorded", "New colours"}};
    EXPECT_EQ(history(idea.id), expected);
}

TEST_F(ShowRecordingTest, ALaterInstallResultReplacesTheEarlierOne)
{
    const RecordedShow recorded = show(m_story);
    recordInstall(session(), recorded.show.id, InstallResult::installing);
    advance();
    const Show installed = recordInstall(session(), recorded.show.id, InstallResult::installed);
    EXPECT_EQ(installed.install, InstallResult::installed);
    EXPECT_EQ(installed.installAt, session().now());
}

} // namespace
} // namespace quorl::testing
