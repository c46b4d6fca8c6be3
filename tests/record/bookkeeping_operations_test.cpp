#include "operations_fixture.h"

#include "core/quorl_error.h"
#include "record/operations/conversation_operations.h"
#include "record/operations/finding_operations.h"
#include "record/operations/input_operations.h"
#include "record/operations/note_operations.h"
#include "record/operations/prototype_operations.h"
#include "record/releases/release.h"

namespace quorl::testing {
namespace {

using BookkeepingTest = OperationsTest;

std::string upper(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper().toStdString();
}

TEST_F(BookkeepingTest, NotesGoIntoTheirSubjectsHistory)
{
    const Release release = session().insert(Release(ReleaseKind::minor, ReleaseDeploys::word));
    const RoleConversation author = addConversation();
    const Note stored = note(session(), NoteAboutKind::release, release.id, "Ship it\n  on Friday ", author.id);
    EXPECT_EQ(stored.text, "Ship it\n  on Friday ");
    const auto events = eventsOf(release.id);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, EventKind::noteAdded);
    EXPECT_EQ(events[0].subjectKind, EventSubjectKind::release);
    EXPECT_EQ(events[0].detail, "Ship it · on Friday");
    EXPECT_EQ(events[0].conversationID, author.id);

    const Item item = addItem("I");
    EXPECT_EQ(note(session(), NoteAboutKind::item, item.id, "anon", std::nullopt).conversationID, std::nullopt);
    EXPECT_EQ(eventsConversation(item.id), std::nullopt);
    EXPECT_REFUSED(note(session(), NoteAboutKind::item, item.id, " \n", std::nullopt), "A note cannot be empty.");
    EXPECT_REFUSED(note(session(), NoteAboutKind::epic, item.id, "x", std::nullopt),
                   "No live epics row " + upper(item.id) + ".");
}

TEST_F(BookkeepingTest, MarkingReadKeepsTheFirstTime)
{
    const Item item = addItem("I");
    const Note stored = note(session(), NoteAboutKind::item, item.id, "read me", std::nullopt);
    const Date first = markRead(session(), stored.id).readAt.value();
    advance();
    const Note again = markRead(session(), stored.id);
    EXPECT_EQ(again.readAt, first);
    EXPECT_EQ(again.updatedAt, session().now());
}

TEST_F(BookkeepingTest, DeferringMakesANewBacklogItem)
{
    const Item source = addItem("Login\nflow");
    const RoleConversation developer = addConversation();
    const Item deferred = deferToItem(session(), source.id, "Remember me", "later", developer.id);
    EXPECT_EQ(deferred.priority, ItemPriority::unsorted);
    EXPECT_EQ(deferred.sourceKind, ItemSourceKind::story);
    EXPECT_EQ(deferred.sourceCount, 1);
    EXPECT_EQ(deferred.resolution, std::nullopt);
    EXPECT_EQ(history(deferred.id).front(),
              std::pair(std::string("item_deferred"), std::optional<std::string>("from Login · flow")));
    EXPECT_EQ(session().require<Item>(source.id), source);
    EXPECT_REFUSED(deferToItem(session(), source.id, " ", "", developer.id), "An item's title cannot be empty.");
}

TEST_F(BookkeepingTest, PrototypesAreRecordedAndBurntOnce)
{
    const Item item = addItem("I");
    const RoleConversation planner = addConversation(ConversationRole::planner);
    const Prototype prototype = recordPrototype(session(), item.id, PrototypeMode::scratch, "/tmp/p\nq", std::nullopt,
                                                std::nullopt, planner.id);
    EXPECT_EQ(prototype.path, "/tmp/p\nq");
    EXPECT_EQ(prototype.surfaceID, std::nullopt);
    EXPECT_EQ(history(item.id).back().second, "/tmp/p · q");
    EXPECT_EQ(eventsConversation(item.id), planner.id);
    const Prototype burnt = burnPrototype(session(), prototype.id);
    EXPECT_TRUE(burnt.burntAt);
    EXPECT_EQ(eventsOf(item.id).back().kind, EventKind::prototypeBurnt);
    EXPECT_EQ(eventsOf(item.id).back().conversationID, std::nullopt);
    EXPECT_REFUSED(burnPrototype(session(), prototype.id), "This prototype is already burnt.");
    const auto prototypes = rowCount("prototypes");
    EXPECT_THROW(recordPrototype(session(), item.id, PrototypeMode::scratch, "/tmp/x", std::nullopt, std::nullopt,
                                 QUuid::createUuid()),
                 QuorlError);
    EXPECT_EQ(rowCount("prototypes"), prototypes) << "no prototype without its event";
}

TEST_F(BookkeepingTest, FindingsAreRecordedProposedAndDone)
{
    const Finding finding
        = recordFinding(session(), FindingKind::optimisation, "Slow\nbuild", "Minutes lost", "ci", std::nullopt);
    EXPECT_EQ(finding.what, "Slow\nbuild");
    EXPECT_EQ(history(finding.id).front().second, "Slow · build");
    EXPECT_EQ(eventsConversation(finding.id), std::nullopt);
    const Input input = proposeFinding(session(), finding.id, 10);
    EXPECT_EQ(input.openedBy, Party::quorl());
    EXPECT_EQ(input.minutes, 10);
    EXPECT_REFUSED(proposeFinding(session(), finding.id, std::nullopt), "Only an open finding can be proposed.");
    const Finding done = findingDone(session(), finding.id);
    EXPECT_EQ(done.status, FindingStatus::done);
    EXPECT_EQ(history(finding.id).back().second, "done");
    EXPECT_TRUE(session().require<Input>(input.id).isOpen());
    EXPECT_REFUSED(findingDone(session(), finding.id), "This finding is already done.");
    EXPECT_REFUSED(recordFinding(session(), FindingKind::setup, "x", "y", "z", std::nullopt),
                   "A setup finding names its part, and only a setup finding does.");
    EXPECT_REFUSED(recordFinding(session(), FindingKind::cleanup, "x", "two\nlines", "z", std::nullopt),
                   "A finding's why must be one line.");
}

TEST_F(BookkeepingTest, WarningsNeedWords)
{
    EXPECT_REFUSED(warn(session(), EventSubjectKind::story, QUuid::createUuid(), " \n ", std::nullopt),
                   "A warning cannot be empty.");
    const Event event = warn(session(), EventSubjectKind::queue, QUuid::createUuid(), "Stalled\nagain", std::nullopt);
    EXPECT_EQ(event.detail, "Stalled · again");
}

TEST_F(BookkeepingTest, ConversationsOpenCloseAndInterrupt)
{
    const Item item = addItem("Not a story");
    const QUuid id = QUuid::createUuid();
    const RoleConversation opened
        = openConversation(session(), id, ConversationRole::patternChecker,
                           ConversationAbout{ConversationAboutKind::story, item.id}, Provider::codex, std::nullopt);
    EXPECT_EQ(opened.id, id);
    const auto events = eventsOf(id);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].detail, "pattern_checker");
    EXPECT_EQ(events[0].conversationID, id);
    EXPECT_REFUSED(openConversation(session(), std::nullopt, ConversationRole::developer,
                                    ConversationAbout{ConversationAboutKind::release, item.id}, Provider::codex,
                                    std::nullopt),
                   "No live releases row " + upper(item.id) + ".");

    interruptConversation(session(), id);
    advance();
    EXPECT_EQ(interruptConversation(session(), id).interruptedAt, session().now());
    closeConversation(session(), id);
    EXPECT_REFUSED(closeConversation(session(), id), "This conversation is already closed.");
    EXPECT_NO_THROW(interruptConversation(session(), id));
    EXPECT_EQ(setSession(session(), id, "session-2").sessionID, "session-2");
    EXPECT_EQ(history(id).size(), 5u);
}

TEST_F(BookkeepingTest, LimitsAreEventsOnly)
{
    const RoleConversation conversation = addConversation();
    EXPECT_EQ(limitHit(session(), conversation.id, "a\nb\nc").detail, "a · b · c");
    EXPECT_EQ(limitHit(session(), conversation.id, std::nullopt).detail, std::nullopt);
    EXPECT_EQ(limitReset(session(), conversation.id).kind, EventKind::limitReset);
    const QUuid missing = QUuid::createUuid();
    EXPECT_REFUSED(limitHit(session(), missing, "x"), "No live conversations row " + upper(missing) + ".");
}

TEST_F(BookkeepingTest, MissingRecordsAreRefusedByTable)
{
    const QUuid missing = QUuid::createUuid();
    const std::string id = upper(missing);
    const RoleConversation author = addConversation();
    EXPECT_REFUSED(markRead(session(), missing), "No live notes row " + id + ".");
    EXPECT_REFUSED(deferToItem(session(), missing, "T", "", author.id), "No live items row " + id + ".");
    EXPECT_REFUSED(recordPrototype(session(), missing, PrototypeMode::worktree, "/tmp/p", std::nullopt, std::nullopt,
                                   author.id),
                   "No live items row " + id + ".");
    EXPECT_REFUSED(burnPrototype(session(), missing), "No live prototypes row " + id + ".");
    EXPECT_REFUSED(proposeFinding(session(), missing, std::nullopt), "No live housekeeping row " + id + ".");
    EXPECT_REFUSED(findingDone(session(), missing), "No live housekeeping row " + id + ".");
    EXPECT_REFUSED(setSession(session(), missing, "s"), "No live conversations row " + id + ".");
    EXPECT_REFUSED(closeConversation(session(), missing), "No live conversations row " + id + ".");
    EXPECT_REFUSED(interruptConversation(session(), missing), "No live conversations row " + id + ".");
    EXPECT_REFUSED(limitReset(session(), missing), "No live conversations row " + id + ".");
}

// Each call below is refused part way, by a record check or by the
// database; nothing of it may stay.
TEST_F(BookkeepingTest, ARefusalPartWayLeavesNothing)
{
    const Item item = addItem("I");
    const RoleConversation planner = addConversation(ConversationRole::planner);
    EXPECT_REFUSED(recordPrototype(session(), item.id, PrototypeMode::scratch, " ", std::nullopt, std::nullopt,
                                   planner.id),
                   "A prototype's path cannot be empty.");
    EXPECT_WRITE_REFUSED(recordPrototype(session(), item.id, PrototypeMode::scratch, "/tmp/p", QUuid::createUuid(),
                                         std::nullopt, planner.id));
    EXPECT_WRITE_REFUSED(openConversation(session(), planner.id, ConversationRole::developer, std::nullopt,
                                          Provider::claude, std::nullopt));
    EXPECT_WRITE_REFUSED(recordFinding(session(), FindingKind::cleanup, "x", "y", "z", QUuid::createUuid()));

    // A housekeeping input already open on an open finding: the status
    // change to proposed goes back with the refused opening.
    const Finding finding = recordFinding(session(), FindingKind::cleanup, "Dead code", "Noise", "src", std::nullopt);
    session().transaction([&] {
        openInputRow(session(), Input(InputKind::housekeeping, finding.id, std::nullopt, std::nullopt, session().now(),
                                      Party::person(), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                      std::nullopt, std::nullopt));
    });
    EXPECT_REFUSED(proposeFinding(session(), finding.id, std::nullopt),
                   "A housekeeping input is already open on that.");
    EXPECT_EQ(session().require<Finding>(finding.id).status, FindingStatus::open);
}

TEST_F(BookkeepingTest, ADismissedFindingIsNotDone)
{
    Finding finding = recordFinding(session(), FindingKind::cleanup, "Old flag", "Unused", "src", std::nullopt);
    finding.status = FindingStatus::dismissed;
    update(finding);
    EXPECT_REFUSED(findingDone(session(), finding.id), "This finding is already dismissed.");
    EXPECT_REFUSED(proposeFinding(session(), finding.id, std::nullopt), "Only an open finding can be proposed.");
}

} // namespace
} // namespace quorl::testing
