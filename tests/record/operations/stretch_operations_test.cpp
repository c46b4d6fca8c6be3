#include "operations_fixture.h"

#include "core/quorl_error.h"
#include "record/operations/finding_operations.h"
#include "record/queries/history_queries.h"
#include "record/types/phase.h"
#include "record/operations/stretch_operations.h"

namespace quorl::testing {
namespace {

class StretchOperationsTest : public OperationsTest {
protected:
    Stretch open(StretchKind kind, const QUuid &subject,
                 StretchSubjectKind subjectKind = StretchSubjectKind::conversation,
                 std::optional<Date> at = std::nullopt)
    {
        return openStretch(session(), projectID(), kind, subjectKind, subject, at);
    }

    RoleConversation m_conversation = addConversation();
};

TEST_F(StretchOperationsTest, OneOpenStretchPerSubjectAndKind)
{
    open(StretchKind::working, m_conversation.id);
    EXPECT_REFUSED(open(StretchKind::working, m_conversation.id),
                   "A working stretch is already open for that conversation.");
    EXPECT_NO_THROW(open(StretchKind::waitingForInput, m_conversation.id));
    advance();
    const Stretch closed
        = closeStretch(session(), StretchKind::working, StretchSubjectKind::conversation, m_conversation.id);
    EXPECT_EQ(closed.endedAt, session().now());
    EXPECT_REFUSED(closeStretch(session(), StretchKind::working, StretchSubjectKind::conversation, m_conversation.id),
                   "No working stretch is open for that conversation.");
}

TEST_F(StretchOperationsTest, SubjectsAreCheckedByKind)
{
    const Item planned = addItem("Planned", Resolution::planned);
    EXPECT_REFUSED(open(StretchKind::working, planned.id, StretchSubjectKind::story),
                   "Only a story has a timeline of its own.");
    EXPECT_REFUSED(open(StretchKind::stopped, QUuid::createUuid(), StretchSubjectKind::queue),
                   "The queue's stretches are kept against the project id.");
    EXPECT_REFUSED(open(StretchKind::working, projectID(), StretchSubjectKind::queue),
                   "Stopped is the queue's category, and the queue's only one.");
    EXPECT_NO_THROW(open(StretchKind::stopped, projectID(), StretchSubjectKind::queue));
    const QUuid missing = QUuid::createUuid();
    EXPECT_REFUSED(open(StretchKind::working, missing, StretchSubjectKind::epic),
                   "No live epics row " + missing.toString(QUuid::WithoutBraces).toUpper().toStdString() + ".");
}

TEST_F(StretchOperationsTest, AnEndBeforeTheStartLeavesTheStretchOpen)
{
    const Stretch stretch = open(StretchKind::working, m_conversation.id);
    EXPECT_REFUSED(closeStretch(session(), StretchKind::working, StretchSubjectKind::conversation, m_conversation.id,
                                stretch.startedAt - std::chrono::milliseconds(1)),
                   "A stretch cannot end before it starts.");
    EXPECT_TRUE(session().require<Stretch>(stretch.id).isOpen());
    const QUuid missing = QUuid::createUuid();
    EXPECT_REFUSED(open(StretchKind::working, missing),
                   "No live conversations row " + missing.toString(QUuid::WithoutBraces).toUpper().toStdString() + ".");
    EXPECT_REFUSED(open(StretchKind::working, missing, StretchSubjectKind::release),
                   "No live releases row " + missing.toString(QUuid::WithoutBraces).toUpper().toStdString() + ".");
}

// An end read off a clock that went back since the stretch opened.
TEST_F(StretchOperationsTest, AnEndOffTheClockBeforeTheStartEndsTheStretchAtItsStart)
{
    const Stretch stretch = open(StretchKind::working, m_conversation.id);
    const Stretch closed = closeStretchNoEarlierThanStart(session(), StretchKind::working,
                                                         StretchSubjectKind::conversation, m_conversation.id,
                                                         stretch.startedAt - std::chrono::hours(1));
    EXPECT_EQ(closed.endedAt, stretch.startedAt);
    EXPECT_EQ(session().require<Stretch>(stretch.id).endedAt, stretch.startedAt);
    const Date later = stretch.startedAt + std::chrono::minutes(5);
    open(StretchKind::working, m_conversation.id);
    EXPECT_EQ(closeStretchNoEarlierThanStart(session(), StretchKind::working, StretchSubjectKind::conversation,
                                             m_conversation.id, later)
                  .endedAt,
              later);
}

// A subject's stretches come by start, whatever their kind, and the
// stretches of other subjects and deleted ones stay out.
TEST_F(StretchOperationsTest, StretchesOfASubjectComeByStart)
{
    const Date start = session().now();
    open(StretchKind::waitingForInput, m_conversation.id, StretchSubjectKind::conversation,
         start + std::chrono::seconds(5));
    open(StretchKind::working, m_conversation.id, StretchSubjectKind::conversation, start);
    const Stretch deleted = open(StretchKind::idle, m_conversation.id);
    session().remove<Stretch>(deleted.id);
    open(StretchKind::working, addConversation().id);
    std::vector<StretchKind> kinds;
    for (const Stretch &stretch : stretchesFor(session(), m_conversation.id))
        kinds.push_back(stretch.kind);
    EXPECT_EQ(kinds, (std::vector<StretchKind>{StretchKind::working, StretchKind::waitingForInput}));
}

TEST_F(StretchOperationsTest, AGivenTimeIsKeptToTheMillisecond)
{
    const Date given = session().now() + std::chrono::microseconds(1500);
    const Stretch stretch = open(StretchKind::working, m_conversation.id, StretchSubjectKind::conversation, given);
    EXPECT_EQ(stretch.startedAt, session().now() + std::chrono::milliseconds(1));
    const Stretch closed = closeStretch(session(), StretchKind::working, StretchSubjectKind::conversation,
                                        m_conversation.id, stretch.startedAt);
    EXPECT_EQ(closed.endedAt, closed.startedAt);
}

TEST_F(StretchOperationsTest, TokensGoToTheWorkingStretchFirst)
{
    const Stretch waiting = open(StretchKind::waitingForInput, m_conversation.id);
    advance();
    const Stretch working = open(StretchKind::working, m_conversation.id);
    EXPECT_EQ(recordTokens(session(), {10, 5, 0, 0}, m_conversation.id).id, working.id);
    closeStretch(session(), StretchKind::working, StretchSubjectKind::conversation, m_conversation.id);
    const Stretch fallback = recordTokens(session(), {1, 1, 1, 1}, m_conversation.id);
    EXPECT_EQ(fallback.id, waiting.id);
    EXPECT_EQ(fallback.tokens, (TokenCount{1, 1, 1, 1}));
    closeStretch(session(), StretchKind::waitingForInput, StretchSubjectKind::conversation, m_conversation.id);
    const Stretch made = recordTokens(session(), {2, 0, 0, 0}, m_conversation.id);
    EXPECT_EQ(made.kind, StretchKind::working);
    EXPECT_EQ(made.endedAt, made.startedAt);
    EXPECT_EQ(made.tokens.input, 2);
    EXPECT_REFUSED(recordTokens(session(), {0, -1, 0, 0}, m_conversation.id), "A token count cannot be negative.");
}

TEST_F(StretchOperationsTest, AWindowTakesTheStretchesThatOverlapIt)
{
    const Date start = session().now();
    open(StretchKind::working, m_conversation.id);
    advance(1000);
    closeStretch(session(), StretchKind::working, StretchSubjectKind::conversation, m_conversation.id);
    const Date windowStart = session().now();
    open(StretchKind::idle, m_conversation.id);
    advance(2000);
    const Date windowEnd = session().now();
    open(StretchKind::waitingToTest, m_conversation.id);
    EXPECT_EQ(stretchesBetween(session(), windowStart, windowEnd).size(), 1u);
    EXPECT_EQ(stretchesBetween(session(), start, windowEnd).size(), 2u);
    EXPECT_DOUBLE_EQ(stretchTotals(session(), windowStart, windowEnd)[StretchKind::idle], 2.0);
}

TEST_F(StretchOperationsTest, AnEpicsTotalsAddItsStories)
{
    const Epic epic = addEpic("E");
    const RoleConversation coordinator
        = addConversation(ConversationRole::coordinator, ConversationAboutKind::epic, epic.id);
    std::vector<Item> stories;
    for (const char *title : {"A", "B"}) {
        Item story = addStory(title);
        story.epicID = epic.id;
        story.developerConversationID = addConversation().id;
        stories.push_back(update(story));
    }
    open(StretchKind::working, coordinator.id);
    open(StretchKind::working, *stories[0].developerConversationID);
    open(StretchKind::idle, stories[1].id, StretchSubjectKind::story);
    recordTokens(session(), {100, 0, 0, 0}, coordinator.id);
    advance(3000);
    const Date asOf = session().now();
    const StretchTotals total = stretchTotalsOfEpic(session(), epic.id, asOf);
    EXPECT_DOUBLE_EQ(total[StretchKind::working], 6.0);
    EXPECT_DOUBLE_EQ(total[StretchKind::idle], 3.0);
    EXPECT_EQ(total.tokens.input, 100);
    const StretchTotals story = stretchTotalsOfStory(session(), stories[1].id, asOf);
    EXPECT_DOUBLE_EQ(story[StretchKind::idle], 3.0);
    EXPECT_DOUBLE_EQ(story[StretchKind::working], 0.0);
}

TEST_F(StretchOperationsTest, HistoryReadsIncludePartsAndWarningsNewestFirst)
{
    const Item story = addStory("S");
    const Subtask subtask = addSubtask(story.id, 0);
    warn(session(), EventSubjectKind::subtask, subtask.id, "X", std::nullopt);
    advance();
    warn(session(), EventSubjectKind::story, story.id, "Y", std::nullopt);
    advance();
    warn(session(), EventSubjectKind::story, story.id, "X", "abc");
    EXPECT_EQ(eventsFor(session(), story.id).size(), 3u);
    const auto warnings = latestWarnings(session(), story.id);
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[0].detail, "X");
    EXPECT_EQ(warnings[0].commitSHA, "abc");
    EXPECT_EQ(warnings[1].detail, "Y");
    EXPECT_EQ(recent(session(), 2).front().commitSHA, "abc");
    EXPECT_TRUE(recent(session(), 0).empty());

    const Epic epic = addEpic("E");
    const Phase phase = session().insert(Phase(epic.id, 1, "One", "p"));
    warn(session(), EventSubjectKind::phase, phase.id, "late", std::nullopt);
    EXPECT_EQ(eventsFor(session(), epic.id).size(), 1u);
}

} // namespace
} // namespace quorl::testing
