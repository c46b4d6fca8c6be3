#include "operations_fixture.h"

#include "record/database/live_select.h"
#include "record/operations/environment_operations.h"
#include "record/operations/stage_completion_operations.h"
#include "record/queries/backlog_order.h"
#include "record/queries/stage_completion.h"
#include "record/queries/work_queries.h"
#include "record/setup/environment.h"
#include "record/types/item_finding.h"
#include "record/types/outcome_story.h"
#include "record/types/phase.h"
#include "record/types/prototype.h"
#include "support/failure_of.h"

namespace quorl::testing {
namespace {

class WorkQueriesTest : public OperationsTest {
protected:
    Item addBacklogItem(const std::string &title, ItemPriority priority, std::int64_t rank)
    {
        Item item = addItem(title);
        item.priority = priority;
        item.rank = rank;
        return update(item);
    }

    Environment environmentAt(std::int64_t index)
    {
        return Environment(index, index == 0 ? EnvironmentMode::checkout : EnvironmentMode::worktree,
                           "/tmp/e" + std::to_string(index), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                           std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                           EnvironmentStatus::up);
    }

    template <typename T>
    static std::vector<std::string> titles(const std::vector<T> &records)
    {
        std::vector<std::string> result;
        for (const T &record : records)
            result.push_back(record.title);
        return result;
    }
};

TEST_F(WorkQueriesTest, ItemsComeInBacklogOrder)
{
    addBacklogItem("low", ItemPriority::low, 0);
    addBacklogItem("normal", ItemPriority::normal, 0);
    addBacklogItem("high 2", ItemPriority::high, 2);
    addBacklogItem("high 1", ItemPriority::high, 1);
    addBacklogItem("unsorted", ItemPriority::unsorted, 9);
    addBacklogItem("high 1 later", ItemPriority::high, 1);
    EXPECT_EQ(titles(items(session(), ResolutionFilter::any())),
              (std::vector<std::string>{"unsorted", "high 1", "high 1 later", "high 2", "normal", "low"}));
}

// Ties of priority, rank and creation time, ranks far apart, times a
// millisecond and weeks apart, in and out of an epic, with deleted rows
// among them: every listing comes in the order of the statement that sorts
// by the backlog clause itself.
TEST_F(WorkQueriesTest, ItemsComeInTheBacklogStatementsOrderThroughTies)
{
    const Epic epic = addEpic("E");
    const std::int64_t ranks[] = {2, -5, 2, std::int64_t(1) << 40};
    std::size_t live = 0;
    for (int round = 0; round < 4; ++round) {
        for (const ItemPriority priority :
             {ItemPriority::low, ItemPriority::high, ItemPriority::unsorted, ItemPriority::normal}) {
            for (int k = 0; k < 4; ++k) {
                Item item = addBacklogItem("item", priority, ranks[(k + round) % 4]);
                if ((k + round) % 3 == 0) {
                    item.epicID = epic.id;
                    item = update(item);
                }
                if ((k * 5 + round) % 7 == 0)
                    session().remove<Item>(item.id);
                else
                    ++live;
            }
        }
        advance(round == 1 ? 1 : 2'000'000'000);
    }
    const auto ids = [](const std::vector<Item> &listed) {
        std::vector<QUuid> result;
        for (const Item &item : listed)
            result.push_back(item.id);
        return result;
    };
    const auto bySQLite = [&](const std::string &condition, const std::vector<SQLValue> &values) {
        return ids(session().select<Item>(liveStatement("items", condition, backlogOrder), values));
    };
    const std::vector<QUuid> all = ids(items(session(), ResolutionFilter::any()));
    EXPECT_EQ(all.size(), live);
    EXPECT_EQ(all, bySQLite("1", {}));
    EXPECT_EQ(ids(items(session(), ResolutionFilter::any(), epic.id)), bySQLite("epic_id = ?", {sqlUUID(epic.id)}));
    EXPECT_EQ(ids(items(session(), ResolutionFilter::unresolved())), bySQLite("resolution IS NULL", {}));
}

// Two rows written by something other than the store, each unreadable in
// its own way: the earlier one sorts last, so the backlog fails with the
// later row's sentence, as the statement that sorts by itself does, not
// with the one a read in insertion order meets first.
TEST_F(WorkQueriesTest, AnUnreadableBacklogFailsWithTheFirstFailureInBacklogOrder)
{
    struct Case {
        const char *earlier;
        const char *later;
    };
    const Case cases[] = {
        {"rank = 'x'", "first_seen_at = 'bad', last_seen_at = 'bad'"},
        {"rank = 1.5", "plan_order = 2.5"},
        {"source_count = 1.5", "plan_order = x'00'"},
    };
    addBacklogItem("fine", ItemPriority::normal, 0);
    for (const Case &c : cases) {
        const Item earlier = addBacklogItem("earlier", ItemPriority::low, 0);
        const Item later = addBacklogItem("later", ItemPriority::unsorted, 0);
        session().database().run(std::string("UPDATE items SET ") + c.earlier + " WHERE id = ?", {sqlUUID(earlier.id)});
        session().database().run(std::string("UPDATE items SET ") + c.later + " WHERE id = ?", {sqlUUID(later.id)});
        const auto failureReading = [&](const char *order) {
            return failureOf([&] { session().select<Item>(liveStatement("items", "1", order), {}); });
        };
        const std::string expected = failureReading(backlogOrder);
        ASSERT_FALSE(expected.empty()) << c.later;
        ASSERT_NE(failureReading("rowid"), expected) << c.later;
        EXPECT_EQ(failureOf([&] { items(session(), ResolutionFilter::any()); }), expected) << c.later;
        session().remove<Item>(earlier.id);
        session().remove<Item>(later.id);
    }
    EXPECT_EQ(items(session(), ResolutionFilter::any()).size(), 1u);
}

TEST_F(WorkQueriesTest, ItemsFilterByResolutionAndEpic)
{
    addItem("open");
    addItem("planned", Resolution::planned);
    addItem("dropped", Resolution::wontDo);
    Item inEpic = addStory("story");
    const Epic epic = addEpic("E");
    inEpic.epicID = epic.id;
    update(inEpic);
    session().remove<Item>(addItem("deleted").id);

    EXPECT_EQ(items(session(), ResolutionFilter::any()).size(), 4u);
    EXPECT_EQ(titles(items(session(), ResolutionFilter::unresolved())), (std::vector<std::string>{"open"}));
    EXPECT_EQ(titles(items(session(), ResolutionFilter::resolved(Resolution::planned))),
              (std::vector<std::string>{"planned"}));
    EXPECT_EQ(titles(items(session(), ResolutionFilter::any(), epic.id)), (std::vector<std::string>{"story"}));
    EXPECT_TRUE(items(session(), ResolutionFilter::unresolved(), epic.id).empty());
}

TEST_F(WorkQueriesTest, StoriesOfAnEpicGoByPhaseThenPlanOrder)
{
    const Epic epic = addEpic("E");
    const Phase first = session().insert(Phase(epic.id, 1, "One", "p"));
    const Phase second = session().insert(Phase(epic.id, 2, "Two", "p"));
    const auto place = [&](const std::string &title, std::optional<QUuid> phase, std::int64_t order) {
        Item story = addStory(title);
        story.epicID = epic.id;
        story.phaseID = phase;
        story.planOrder = order;
        update(story);
    };
    place("second phase, order 0", second.id, 0);
    place("first phase, order 5", first.id, 5);
    place("no phase", std::nullopt, 9);
    place("first phase, order 1", first.id, 1);
    EXPECT_EQ(titles(storiesOfEpic(session(), epic.id)),
              (std::vector<std::string>{"no phase", "first phase, order 1", "first phase, order 5",
                                        "second phase, order 0"}));
    EXPECT_EQ(titles(storiesOfPhase(session(), first.id)),
              (std::vector<std::string>{"first phase, order 1", "first phase, order 5"}));
}

// The outlines the stall watch reads keep the epic's story order and
// carry the developer and environment, while items that are not stories,
// deleted stories and other epics' stories stay out.
TEST_F(WorkQueriesTest, StoryOutlinesOfEachEpicKeepItsStoryOrder)
{
    const Epic epic = addEpic("E");
    const Epic other = addEpic("Other");
    const Epic empty = addEpic("Empty");
    const Epic unasked = addEpic("Unasked");
    const Phase first = session().insert(Phase(epic.id, 1, "One", "p"));
    const Phase second = session().insert(Phase(epic.id, 2, "Two", "p"));
    const RoleConversation developer = addConversation(ConversationRole::developer);
    const Environment environment = session().insert(environmentAt(1));
    const auto place = [&](const std::string &title, std::optional<Resolution> resolution, const Epic &in,
                           std::optional<QUuid> phase, std::int64_t order) {
        Item item = addItem(title, resolution);
        item.epicID = in.id;
        item.phaseID = phase;
        item.planOrder = order;
        return update(item);
    };
    place("second phase", Resolution::story, epic, second.id, 0);
    Item worked = place("first phase, order 5", Resolution::story, epic, first.id, 5);
    worked.developerConversationID = developer.id;
    worked.environmentID = environment.id;
    worked = update(worked);
    place("no phase", Resolution::story, epic, std::nullopt, 9);
    place("not a story", std::nullopt, epic, first.id, 0);
    const Item deleted = place("deleted", Resolution::story, epic, first.id, 2);
    session().remove<Item>(deleted.id);
    place("elsewhere", Resolution::story, other, std::nullopt, 0);
    place("not asked for", Resolution::story, unasked, std::nullopt, 0);

    const auto outlines = storyOutlinesOfEpics(session(), {epic.id, other.id, empty.id});
    EXPECT_EQ(outlines.size(), 2u) << "an epic without stories and an epic not asked for are left out";
    EXPECT_EQ(titles(outlines.at(epic.id)),
              (std::vector<std::string>{"no phase", "first phase, order 5", "second phase"}));
    EXPECT_EQ(titles(outlines.at(other.id)), (std::vector<std::string>{"elsewhere"}));
    const StoryOutline &outline = outlines.at(epic.id).at(1);
    EXPECT_EQ(outline.id, worked.id);
    EXPECT_EQ(outline.developerConversationID, std::optional(developer.id));
    EXPECT_EQ(outline.environmentID, std::optional(environment.id));
    EXPECT_TRUE(outline.isStory());
    EXPECT_EQ(outlines.at(epic.id).front().developerConversationID, std::nullopt);
    EXPECT_TRUE(storyOutlinesOfEpics(session(), {}).empty());
}

TEST_F(WorkQueriesTest, TheLiveStagesOfEachSubjectAreThoseOfItsLiveCompletions)
{
    const Item built = addStory("built");
    const Item reopened = addStory("reopened");
    const Item fresh = addStory("fresh");
    complete(session(), Stage::story(StoryStage::draft), built.id, Party::person());
    advance();
    complete(session(), Stage::story(StoryStage::build), built.id, Party::person());
    complete(session(), Stage::story(StoryStage::draft), reopened.id, Party::person());
    voidIfLive(session(), Stage::story(StoryStage::draft), reopened.id);

    const auto stages = liveStagesOfEach(session(), StageSubjectKind::story, {built.id, reopened.id, fresh.id});
    EXPECT_EQ(stages.size(), 1u) << "a subject without live completions is left out";
    for (const Item &story : {built, reopened, fresh}) {
        const std::vector<StageCompletion> live = completionsOf(session(), StageSubject::story(story.id), false);
        std::vector<Stage> expected;
        for (const StageCompletion &completion : live)
            expected.push_back(completion.stage);
        const auto found = stages.find(story.id);
        const std::vector<Stage> done = found == stages.end() ? std::vector<Stage>() : found->second;
        EXPECT_EQ(done, expected) << story.title;
        EXPECT_EQ(Stage::firstNotDone(StageSubjectKind::story, done), Stage::current(StageSubjectKind::story, live))
            << story.title;
    }
    EXPECT_EQ(stages.at(built.id), (std::vector<Stage>{Stage::story(StoryStage::draft), Stage::story(StoryStage::build)}));
}

TEST_F(WorkQueriesTest, SubjectsWithALiveStageAreThoseWhoseCompletionOfItStands)
{
    const Item gated = addStory("gated");
    const Item voided = addStory("voided");
    const Item elsewhere = addStory("at another stage");
    const Item unasked = addStory("not asked for");
    const Stage gate = Stage::story(StoryStage::gate);
    complete(session(), gate, gated.id, Party::person());
    complete(session(), gate, voided.id, Party::person());
    voidIfLive(session(), gate, voided.id);
    complete(session(), Stage::story(StoryStage::draft), elsewhere.id, Party::person());
    complete(session(), gate, unasked.id, Party::person());

    EXPECT_EQ(subjectsWithLiveStage(session(), gate, {gated.id, voided.id, elsewhere.id}), std::set<QUuid>{gated.id});
    EXPECT_TRUE(subjectsWithLiveStage(session(), Stage::epic(EpicStage::gate), {gated.id}).empty())
        << "a story's gate is no epic's";
    EXPECT_TRUE(subjectsWithLiveStage(session(), gate, {}).empty());
}

// Parts are inserted out of position order and one of each is
// soft-deleted: the lists keep their order and never show the deleted row.
TEST_F(WorkQueriesTest, PartsComeInTheirOrderWithoutDeletedRows)
{
    const Epic epic = addEpic("E");
    const Item story = addStory("S");
    const RoleConversation planner = addConversation(ConversationRole::planner);
    for (std::int64_t position : {2, 0, 1}) {
        session().insert(Phase(epic.id, position, "phase " + std::to_string(position), "p"));
        addSubtask(story.id, position);
        session().insert(OutcomeStory(story.id, position, "outcome " + std::to_string(position)));
        advance();
        session().insert(ItemFinding(story.id, planner.id, "finding " + std::to_string(position)));
    }
    session().remove<Phase>(phasesOfEpic(session(), epic.id).at(1).id);
    session().remove<Subtask>(subtasksOfStory(session(), story.id).at(1).id);
    session().remove<OutcomeStory>(outcomeStoriesOf(session(), story.id).at(1).id);
    session().remove<ItemFinding>(findingsOfItem(session(), story.id).at(1).id);

    const auto positions = [](const auto &records) {
        std::vector<std::int64_t> result;
        for (const auto &record : records)
            result.push_back(record.position);
        return result;
    };
    const std::vector<std::int64_t> kept{0, 2};
    EXPECT_EQ(positions(phasesOfEpic(session(), epic.id)), kept);
    EXPECT_EQ(positions(subtasksOfStory(session(), story.id)), kept);
    EXPECT_EQ(positions(outcomeStoriesOf(session(), story.id)), kept);
    std::vector<std::string> findings;
    for (const ItemFinding &finding : findingsOfItem(session(), story.id))
        findings.push_back(finding.text);
    EXPECT_EQ(findings, (std::vector<std::string>{"finding 2", "finding 1"})) << "oldest first, deleted left out";
    EXPECT_TRUE(phasesOfEpic(session(), story.id).empty());
}

TEST_F(WorkQueriesTest, DeletedItemsEnvironmentsAndCompletionsStayOut)
{
    const Epic epic = addEpic("E");
    Item story = addStory("S");
    story.epicID = epic.id;
    story = update(story);
    const StageCompletion completion = session().insert(
        StageCompletion(Stage::story(StoryStage::draft), story.id, session().now(), Party::person()));
    const Prototype prototype = session().insert(
        Prototype(story.id, PrototypeMode::scratch, "/tmp/a", std::nullopt, std::nullopt, std::nullopt));
    const Environment environment = session().insert(environmentAt(1));
    session().remove<Item>(story.id);
    session().remove<StageCompletion>(completion.id);
    session().remove<Prototype>(prototype.id);
    session().remove<Environment>(environment.id);
    EXPECT_TRUE(storiesOfEpic(session(), epic.id).empty());
    EXPECT_TRUE(items(session(), ResolutionFilter::any()).empty());
    EXPECT_TRUE(completionsOf(session(), StageSubject::story(story.id), true).empty());
    EXPECT_TRUE(prototypesOfItem(session(), story.id, true).empty());
    EXPECT_TRUE(liveEnvironments(session()).empty());
    EXPECT_EQ(lowestFreeEnvironmentIndex(session()), 1);
}

TEST_F(WorkQueriesTest, ProposalsAndTheQueue)
{
    Epic proposal = addEpic("proposal");
    Epic queuedLate = addEpic("queued 2");
    queuedLate.signedOffAt = queuedLate.buildStartedAt = session().now();
    queuedLate.queueOrder = 2;
    update(queuedLate);
    Epic queuedEarly = addEpic("queued 1");
    queuedEarly.signedOffAt = queuedEarly.buildStartedAt = session().now();
    queuedEarly.queueOrder = 1;
    update(queuedEarly);
    Epic pickedUp = addEpic("picked up");
    pickedUp.signedOffAt = pickedUp.buildStartedAt = pickedUp.pickedUpAt = session().now();
    update(pickedUp);
    EXPECT_EQ(titles(proposals(session())), (std::vector<std::string>{"proposal"}));
    EXPECT_EQ(titles(queuedEpics(session())), (std::vector<std::string>{"queued 1", "queued 2"}));
}

TEST_F(WorkQueriesTest, CompletionsLeaveVoidedOnesOutUnlessAsked)
{
    const Item story = addStory("S");
    session().insert(StageCompletion(Stage::story(StoryStage::draft), story.id, session().now(), Party::person()));
    advance();
    session().insert(StageCompletion(Stage::story(StoryStage::subtasks), story.id, session().now(), Party::quorl(),
                                     session().now()));
    EXPECT_EQ(completionsOf(session(), StageSubject::story(story.id), false).size(), 1u);
    const auto all = completionsOf(session(), StageSubject::story(story.id), true);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[1].stage, Stage::story(StoryStage::subtasks));
    EXPECT_TRUE(completionsOf(session(), StageSubject::epic(story.id), true).empty());
}

TEST_F(WorkQueriesTest, PrototypesWithoutBurntOnes)
{
    const Item item = addItem("I");
    session().insert(Prototype(item.id, PrototypeMode::scratch, "/tmp/a", std::nullopt, std::nullopt, std::nullopt));
    session().insert(Prototype(item.id, PrototypeMode::scratch, "/tmp/b", std::nullopt, std::nullopt, session().now()));
    EXPECT_EQ(prototypesOfItem(session(), item.id, false).size(), 1u);
    EXPECT_EQ(prototypesOfItem(session(), item.id, true).size(), 2u);
}

TEST_F(WorkQueriesTest, LowestFreeEnvironmentIndex)
{
    EXPECT_EQ(lowestFreeEnvironmentIndex(session()), 1);
    session().insert(environmentAt(0));
    EXPECT_EQ(lowestFreeEnvironmentIndex(session()), 1);
    for (std::int64_t index : {1, 2, 4})
        session().insert(environmentAt(index));
    EXPECT_EQ(lowestFreeEnvironmentIndex(session()), 3);
    Environment removed = session().insert(environmentAt(3));
    removed.status = EnvironmentStatus::removed;
    update(removed);
    EXPECT_EQ(lowestFreeEnvironmentIndex(session()), 3);
    EXPECT_EQ(liveEnvironments(session()).size(), 4u);
}

TEST_F(WorkQueriesTest, InsertingAnEnvironmentTakesTheFreeIndexInItsOwnTransaction)
{
    session().insert(environmentAt(1));
    const Environment first = insertEnvironment(session(), environmentAt(99));
    const Environment second = insertEnvironment(session(), environmentAt(99));
    EXPECT_EQ(first.index, 2);
    EXPECT_EQ(second.index, 3);
}

TEST_F(WorkQueriesTest, ClosingAnEnvironmentFreesItsIndex)
{
    const Environment environment = insertEnvironment(session(), environmentAt(0 + 1));
    EXPECT_REFUSED(closeEnvironment(session(), environment.id, -1, "done"), "Disk returned is not negative.");
    const Environment closed = closeEnvironment(session(), environment.id, 2048, "done\nall");
    EXPECT_EQ(closed.status, EnvironmentStatus::removed);
    EXPECT_EQ(closed.diskReturnedKB, 2048);
    EXPECT_EQ(history(environment.id).back(),
              std::pair(std::string("environment_closed"), std::optional<std::string>("done · all")));
    EXPECT_REFUSED(closeEnvironment(session(), environment.id, std::nullopt, "again"),
                   "Environment 1 is already closed.");
    EXPECT_EQ(lowestFreeEnvironmentIndex(session()), 1);
}

} // namespace
} // namespace quorl::testing
