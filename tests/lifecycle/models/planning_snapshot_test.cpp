#include "conversations/lifecycle_record_fixture.h"
#include "lifecycle/models/planning_snapshot.h"
#include "record/database/sqlite_database.h"
#include "record/project_store.h"
#include "record/sql_value.h"
#include "record/store_session.h"
#include "record/types/outcome_story.h"
#include "record/types/prototype.h"

#include <QDateTime>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;
using Segment = PlanningStageSegment;

Item planningItem(ItemSourceKind source = ItemSourceKind::person)
{
    return Item("Login page", "", ItemPriority::unsorted, 0, source, 3, std::nullopt, std::nullopt, std::nullopt,
                std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false,
                PrototypeWish::optional);
}

Input planningInput(InputKind kind)
{
    return Input(kind, QUuid::createUuid(), std::nullopt, std::nullopt, Date{}, Party::quorl(), std::nullopt,
                 std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
}

TEST(PlanningStageTest, TheFirstRuleThatHoldsGivesTheStage)
{
    struct Case {
        const char *name;
        std::optional<Resolution> resolution;
        bool signedOff;
        bool outcome;
        bool planner;
        PlanningStage stage;
    };
    const Case cases[] = {
        {"resolved, whatever else", Resolution::story, true, true, true, PlanningStage::written},
        {"signed off", std::nullopt, true, true, true, PlanningStage::writeUp},
        {"outcome proposed", std::nullopt, false, true, true, PlanningStage::signOff},
        {"a planner talked", std::nullopt, false, false, true, PlanningStage::discussion},
        {"nothing yet", std::nullopt, false, false, false, PlanningStage::notStarted},
    };
    for (const Case &c : cases) {
        Item item = planningItem();
        item.resolution = c.resolution;
        if (c.signedOff)
            item.signedOffAt = Date{};
        if (c.outcome)
            item.outcome = ItemShape::story;
        EXPECT_EQ(PlanningStages::of(item, c.planner), c.stage) << c.name;
    }
}

TEST(PlanningStageTest, WhatThePersonOwesCountsAnswersBeforeDirections)
{
    struct Case {
        std::vector<InputKind> kinds;
        std::optional<std::string> owed;
    };
    const Case cases[] = {
        {{}, std::nullopt},
        {{InputKind::look}, std::nullopt},
        {{InputKind::answer, InputKind::look}, "1 question"},
        {{InputKind::answer, InputKind::answer, InputKind::direction}, "2 questions"},
        {{InputKind::direction, InputKind::look}, "direction"},
    };
    for (const Case &c : cases) {
        std::vector<Input> inputs;
        for (InputKind kind : c.kinds)
            inputs.push_back(planningInput(kind));
        EXPECT_EQ(PlanningStages::owed(inputs), c.owed) << c.kinds.size();
    }
}

TEST(PlanningStageTest, EachStageHasItsFourSegments)
{
    const auto seg = [](const char *name, SegmentState state, std::optional<std::string> label = std::nullopt,
                        bool current = false) { return Segment{name, state, std::move(label), current}; };
    using S = SegmentState;
    struct Case {
        const char *name;
        PlanningStage stage;
        std::optional<std::string> owed;
        bool working;
        std::vector<Segment> segments;
    };
    const Case cases[] = {
        {"not started hides what is owed", PlanningStage::notStarted, "direction", false,
         {seg("Discussion", S::next, "Not started", true), seg("Outcome", S::todo), seg("Sign-off", S::todo),
          seg("Write-up", S::todo)}},
        {"discussion with answers owed", PlanningStage::discussion, "2 questions", true,
         {seg("Discussion", S::current, "Discussion · 2 questions", true), seg("Outcome", S::todo),
          seg("Sign-off", S::todo), seg("Write-up", S::todo)}},
        {"discussion while the planner works", PlanningStage::discussion, std::nullopt, true,
         {seg("Discussion", S::running, std::nullopt, true), seg("Outcome", S::todo), seg("Sign-off", S::todo),
          seg("Write-up", S::todo)}},
        {"discussion at rest", PlanningStage::discussion, std::nullopt, false,
         {seg("Discussion", S::next, std::nullopt, true), seg("Outcome", S::todo), seg("Sign-off", S::todo),
          seg("Write-up", S::todo)}},
        {"sign-off", PlanningStage::signOff, std::nullopt, false,
         {seg("Discussion", S::done), seg("Outcome", S::done), seg("Sign-off", S::current, std::nullopt, true),
          seg("Write-up", S::todo)}},
        {"write-up", PlanningStage::writeUp, std::nullopt, false,
         {seg("Discussion", S::done), seg("Outcome", S::done), seg("Sign-off", S::done),
          seg("Write-up", S::running, std::nullopt, true)}},
        {"written", PlanningStage::written, std::nullopt, false,
         {seg("Discussion", S::done), seg("Outcome", S::done), seg("Sign-off", S::done),
          seg("Write-up", S::done, "Written up", true)}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(PlanningStages::segments(c.stage, c.owed, c.working), c.segments) << c.name;
}

TEST(PlanningTextsTest, OutcomeLinesAndPriorityTitles)
{
    EXPECT_EQ(OutcomeText::line(std::nullopt, 3), std::nullopt);
    EXPECT_EQ(OutcomeText::line(ItemShape::story, 3), "Story");
    EXPECT_EQ(OutcomeText::line(ItemShape::epic, 4), "Epic · 4 stories");
    EXPECT_EQ(OutcomeText::line(ItemShape::epic, 1), "Epic · 1 story");
    EXPECT_EQ(PlanningBoard::title(ItemPriority::unsorted), "Unsorted");
    EXPECT_EQ(PlanningBoard::title(ItemPriority::normal), "Normal");
    EXPECT_EQ(PlanningBoard::title(ItemPriority::high), "High");
}

class PlanningSnapshotTest : public LifecycleRecordTest {
protected:
    PlanningSnapshot load() { return runTask(PlanningSnapshot::load(store, now, london)); }
    // The same reads one after the other on the store's own connection.
    PlanningSnapshot readOnOneConnection()
    {
        return runTask(store->perform(
            [this](StoreSession &session) { return PlanningSnapshot::read(session, now, london); }));
    }

    Item scanned(const std::string &title, ItemSourceKind kind, std::optional<Date> first, std::optional<Date> last,
                 std::int64_t seen = 1)
    {
        Item item = planningItem(kind);
        item.title = title;
        item.sourceCount = seen;
        item.firstSeenAt = first;
        item.lastSeenAt = last;
        return add(std::move(item));
    }
    const PlanningRow &row(const PlanningSnapshot &snapshot, const QUuid &id)
    {
        for (const PlanningRow &one : snapshot.rows)
            if (one.id == id)
                return one;
        throw std::runtime_error("no such row");
    }
    Date daysFromNow(int days) const { return now + std::chrono::hours(24 * days); }
};

TEST_F(PlanningSnapshotTest, TheSeenWindowCountsCalendarDays)
{
    struct Case {
        const char *name;
        Date first;
        Date last;
        std::optional<std::string> window;
    };
    const Case cases[] = {
        {"one day, today", now - 2h, now - 1h, "today"},
        {"one day, not today", daysAgo(4) - 1h, daysAgo(4), "on 11 Jan"},
        {"three calendar days", daysAgo(2), now, "in 3 days"},
        {"12 days apart", daysAgo(12), now, "in 13 days"},
        {"13 days apart", daysAgo(13), now, "in 2 weeks"},
        {"20 days apart", daysAgo(20), now, "in 3 weeks"},
    };
    for (const Case &c : cases) {
        Item item = planningItem(ItemSourceKind::errors);
        item.firstSeenAt = c.first;
        item.lastSeenAt = c.last;
        EXPECT_EQ(ItemSourceText::window(item, now, london), c.window) << c.name;
    }
    Item half = planningItem(ItemSourceKind::errors);
    half.firstSeenAt = now;
    EXPECT_EQ(ItemSourceText::window(half, now, london), std::nullopt) << "both sightings are needed";
}

// One read finds each calendar day once for all its items, and still
// gives each item the window it has alone: in London's local days, not in
// UTC's, across the night the clocks go forward too.
TEST_F(PlanningSnapshotTest, OneReadCountsEachItemsSightingsInLocalDays)
{
    const auto utc = [](const char *text) {
        return Date(std::chrono::milliseconds(QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate)
                                                  .toMSecsSinceEpoch()));
    };
    struct Case {
        const char *name;
        const char *first;
        const char *last;
        const char *window;
    };
    const Case cases[] = {
        {"over the change, midnight to half past", "2026-03-28T23:30:00Z", "2026-03-29T23:30:00Z", "in 3 days"},
        {"within the day of the change", "2026-03-29T00:30:00Z", "2026-03-29T22:30:00Z", "on 29 Mar"},
        {"after midnight in summer time", "2026-03-29T23:10:00Z", "2026-03-30T22:50:00Z", "on 30 Mar"},
        {"a summer day's first and last hours", "2026-06-09T23:05:00Z", "2026-06-10T22:55:00Z", "on 10 Jun"},
        {"before and after a summer midnight", "2026-06-10T22:55:00Z", "2026-06-10T23:05:00Z", "in 2 days"},
    };
    std::vector<std::pair<QUuid, const Case *>> added;
    for (const Case &c : cases)
        added.emplace_back(scanned(c.name, ItemSourceKind::errors, utc(c.first), utc(c.last)).id, &c);
    // Items the person added at the first sightings' times, dated in the
    // same local days.
    std::vector<std::pair<QUuid, Date>> mine;
    for (const Case &c : cases) {
        const QUuid id = add(planningItem(ItemSourceKind::person)).id;
        const Date created = utc(c.first);
        runTask(store->perform([id, created](StoreSession &session) {
            session.database().run("UPDATE items SET created_at = ? WHERE id = ?", {sqlDate(created), sqlUUID(id)});
        }));
        mine.emplace_back(id, created);
    }
    const PlanningSnapshot snapshot = load();
    for (const auto &[id, c] : added) {
        Item alone = planningItem(ItemSourceKind::errors);
        alone.firstSeenAt = utc(c->first);
        alone.lastSeenAt = utc(c->last);
        EXPECT_EQ(ItemSourceText::window(alone, now, london), c->window) << c->name;
        EXPECT_EQ(row(snapshot, id).source.help, "Errors · 1× " + std::string(c->window)) << c->name;
    }
    std::vector<std::string> addedOn;
    for (const auto &[id, created] : mine) {
        Item alone = planningItem(ItemSourceKind::person);
        alone.createdAt = created;
        EXPECT_EQ(row(snapshot, id).source, ItemSourceText::make(alone, std::nullopt, now, london));
        addedOn.push_back(row(snapshot, id).source.help);
    }
    EXPECT_EQ(addedOn, (std::vector<std::string>{"Added by you · 28 Mar", "Added by you · 29 Mar",
                                                  "Added by you · 30 Mar", "Added by you · 10 Jun",
                                                  "Added by you · 10 Jun"}));
}

TEST_F(PlanningSnapshotTest, SourceTextsByKind)
{
    Item errors = planningItem(ItemSourceKind::errors);
    errors.sourceCount = 5;
    errors.firstSeenAt = daysAgo(2);
    errors.lastSeenAt = now;
    EXPECT_EQ(ItemSourceText::make(errors, std::nullopt, now, london),
              (ItemSourceText{"exclamationmark.triangle", "Errors · 5×", "Errors · 5× in 3 days"}));
    const Item logs = planningItem(ItemSourceKind::logs);
    EXPECT_EQ(ItemSourceText::make(logs, std::nullopt, now, london),
              (ItemSourceText{"doc.text", "Logs · 3×", "Logs · 3×"}))
        << "no seen window, no window in the help";
    Item mine = planningItem(ItemSourceKind::person);
    mine.createdAt = daysAgo(2);
    EXPECT_EQ(ItemSourceText::make(mine, std::nullopt, now, london),
              (ItemSourceText{"person", "You", "Added by you · 13 Jan"}));
    const Item deferred = planningItem(ItemSourceKind::story);
    EXPECT_EQ(ItemSourceText::make(deferred, "Checkout", now, london),
              (ItemSourceText{"doc.text", "Story · Checkout", "Deferred by the story Checkout"}));
    EXPECT_EQ(ItemSourceText::make(deferred, std::nullopt, now, london),
              (ItemSourceText{"doc.text", "Story · a story", "Deferred by the story a story"}));
}

TEST_F(PlanningSnapshotTest, TheDeferringStoryComesFromTheFirstDeferralEvent)
{
    struct Case {
        const char *name;
        std::vector<std::optional<std::string>> details;
        std::optional<std::string> story;
    };
    const Case cases[] = {
        {"no event", {}, std::nullopt},
        {"a leading from is dropped", {"from Checkout"}, "Checkout"},
        {"a detail without it names it whole", {"Checkout flow"}, "Checkout flow"},
        {"the first event decides", {std::nullopt, "from Search"}, std::nullopt},
    };
    for (const Case &c : cases) {
        const Item item = add(planningItem(ItemSourceKind::story));
        Date at = now - 1h;
        for (const std::optional<std::string> &detail : c.details) {
            add(Event(at, EventKind::itemDeferred, EventSubjectKind::item, item.id, std::nullopt, std::nullopt, detail));
            at += 1min;
        }
        const QUuid id = item.id;
        EXPECT_EQ(runTask(store->perform([id](StoreSession &s) { return PlanningSnapshot::deferredFrom(s, id); })),
                  c.story)
            << c.name;
        EXPECT_EQ(row(load(), id).source.list, "Story · " + c.story.value_or("a story")) << c.name;
    }
}

TEST_F(PlanningSnapshotTest, ScanNoteCountsSightingsAndTodaysNewItems)
{
    {
        const PlanningSnapshot empty = load();
        EXPECT_TRUE(empty.rows.empty());
        EXPECT_EQ(empty.scanNote, "No scans yet");
        EXPECT_EQ(empty.scanHelp, "Errors, logs and feedback arrive here from the scheduled scans");
    }
    scanned("Never seen", ItemSourceKind::errors, std::nullopt, std::nullopt);
    add(planningItem(ItemSourceKind::person));
    EXPECT_EQ(load().scanNote, "No scans yet") << "an item never seen is no sighting";

    clock.advance(-std::chrono::hours(24));
    scanned("From yesterday", ItemSourceKind::logs, now - 25h, now - 30min);
    clock.advance(std::chrono::hours(24));
    PlanningSnapshot note = load();
    EXPECT_EQ(note.scanNote, "Seen 07:30 · 1 new") << "the never-seen error is new today; yesterday's item is not";
    EXPECT_EQ(note.scanHelp, "Errors, logs and feedback: the last sighting, and the items new today");
}

TEST_F(PlanningSnapshotTest, RowsCarryTheWaitingChipTheMarkAndTheLocation)
{
    const Surface phone = addSurface("Pixel");
    Item item = add(planningItem());
    const RoleConversation planner =
        addRoleConversation(ConversationRole::planner, ConversationAboutKind::item, item.id, minutesAgo(30));
    addInput(InputKind::look, item.id, minutesAgo(20), std::nullopt, phone.id);
    addInput(InputKind::answer, item.id, minutesAgo(10), item.id);
    addStretch(item.id, StretchKind::working, minutesAgo(5), std::nullopt, {}, StretchSubjectKind::story);
    add(Prototype(item.id, PrototypeMode::worktree, "/tmp/env-2", std::nullopt, std::string("checkout"), std::nullopt));
    add(Prototype(item.id, PrototypeMode::scratch, "/tmp/s", phone.id, std::nullopt, std::nullopt));

    const PlanningSnapshot snapshot = load();
    const PlanningRow &shown = row(snapshot, item.id);
    ASSERT_TRUE(shown.waiting);
    EXPECT_EQ(shown.waiting->kind, InputKind::answer) << "the input that holds something up comes first";
    EXPECT_EQ(shown.waitingHelp, "Questions waiting on you");
    EXPECT_EQ(shown.mark, StatusMark::run);
    EXPECT_EQ(shown.markHelp, "Planner running a proof of concept");
    EXPECT_EQ(shown.location, (ItemLocation{ItemLocation::ProofOfConcept{"Proof of concept · checkout"}}))
        << "a worktree prototype wins over a newer one on a surface";
    EXPECT_EQ(shown.stage.front().label, "Discussion · 1 question");
    (void)planner;
}

TEST_F(PlanningSnapshotTest, MarkHelpAndSurfaceLocations)
{
    const Surface phone = addSurface("Pixel");
    Item signedOff = planningItem();
    signedOff.outcome = ItemShape::epic;
    signedOff.outcomeName = "Accounts";
    signedOff.outcomeProposedAt = minutesAgo(40);
    signedOff.signedOffAt = minutesAgo(30);
    signedOff = add(std::move(signedOff));
    add(OutcomeStory(signedOff.id, 0, "One"));
    add(OutcomeStory(signedOff.id, 1, "Two"));
    addStretch(signedOff.id, StretchKind::working, minutesAgo(5), std::nullopt, {}, StretchSubjectKind::story);
    add(Prototype(signedOff.id, PrototypeMode::scratch, "/tmp/a", phone.id, std::nullopt, std::nullopt));
    const Item idle = add(planningItem());
    const Surface gone = addSurface("Old tablet");
    add(Prototype(idle.id, PrototypeMode::scratch, "/tmp/b", gone.id, std::nullopt, std::nullopt));
    runTask(store->remove<Surface>(gone.id));

    const Item discussing = add(planningItem());
    addStretch(discussing.id, StretchKind::working, minutesAgo(2), std::nullopt, {}, StretchSubjectKind::story);

    const PlanningSnapshot snapshot = load();
    EXPECT_EQ(row(snapshot, discussing.id).markHelp, "Planner at work");
    const PlanningRow &writing = row(snapshot, signedOff.id);
    EXPECT_EQ(writing.markHelp, "Planner writing it up");
    EXPECT_EQ(writing.stage.back().state, SegmentState::running);
    EXPECT_EQ(writing.outcome, "Epic · 2 stories");
    EXPECT_EQ(writing.location,
              (ItemLocation{ItemLocation::OnSurface{"Pixel", SurfaceKind::browser, "Prototype on Pixel"}}));
    const PlanningRow &resting = row(snapshot, idle.id);
    EXPECT_FALSE(resting.mark);
    EXPECT_FALSE(resting.markHelp);
    EXPECT_FALSE(resting.location) << "a surface that is gone locates nothing";
    EXPECT_FALSE(resting.waiting);
}

// Read for all items at once, each row still gets what concerns its item
// alone: inputs about its conversations' questions and its shows, an agent
// at work in its planner's conversation, its outcome's stories.
TEST_F(PlanningSnapshotTest, EachRowGetsWhatConcernsItsOwnItemAlone)
{
    const Surface phone = addSurface("Pixel");
    const Item asked = add(planningItem());
    const Item quiet = add(planningItem());
    Item shaped = planningItem();
    shaped.outcome = ItemShape::epic;
    shaped.outcomeName = "Accounts";
    shaped.outcomeProposedAt = minutesAgo(40);
    shaped = add(std::move(shaped));
    const RoleConversation planner =
        addRoleConversation(ConversationRole::planner, ConversationAboutKind::item, asked.id, minutesAgo(30));
    const Question question = addQuestion(planner.id, "Which login?", minutesAgo(20));
    addInput(InputKind::answer, question.id, minutesAgo(20));
    const Show show = addShow(asked.id, std::nullopt, phone.id, planner.id, minutesAgo(15));
    addInput(InputKind::look, show.id, minutesAgo(15), std::nullopt, phone.id);
    addInput(InputKind::answer, QUuid::createUuid(), minutesAgo(10));
    addStretch(planner.id, StretchKind::working, minutesAgo(5), std::nullopt);
    add(OutcomeStory(shaped.id, 0, "One"));
    add(OutcomeStory(quiet.id, 0, "Not of the shaped item"));

    const PlanningSnapshot snapshot = load();
    const PlanningRow &busy = row(snapshot, asked.id);
    ASSERT_TRUE(busy.waiting);
    EXPECT_EQ(busy.mark, StatusMark::run);
    EXPECT_EQ(busy.markHelp, "Planner at work");
    EXPECT_EQ(busy.stage.front().label, "Discussion · 1 question");
    EXPECT_EQ(row(snapshot, shaped.id).outcome, "Epic · 1 story");
    EXPECT_FALSE(row(snapshot, shaped.id).waiting);
    const PlanningRow &resting = row(snapshot, quiet.id);
    EXPECT_FALSE(resting.waiting);
    EXPECT_FALSE(resting.mark);
    EXPECT_EQ(resting.stage.front().label, "Not started");
    EXPECT_EQ(snapshot, readOnOneConnection()) << "the reads beside each other join as one after the other";
}

// Another program moves an agent's working stretch from the planner of one
// item to that of the other and deletes the item it left, each move one commit, while the list
// is read one part after the other: still each read holds one state, the
// open item with its agent at work.
TEST_F(PlanningSnapshotTest, EachReadOnOneConnectionHoldsOneStateWhileAnotherProgramCommits)
{
    const Item first = add(planningItem());
    Item second = planningItem();
    second.title = "Second";
    second = add(std::move(second));
    const QUuid planners[] = {
        addRoleConversation(ConversationRole::planner, ConversationAboutKind::item, first.id, minutesAgo(30)).id,
        addRoleConversation(ConversationRole::planner, ConversationAboutKind::item, second.id, minutesAgo(30)).id};
    addStretch(planners[0], StretchKind::working, minutesAgo(5), std::nullopt);
    runTask(store->perform([&second](StoreSession &session) {
        session.database().run("UPDATE items SET deleted_at = created_at WHERE id = ?", {sqlUUID(second.id)});
    }));

    std::atomic<bool> reading{true};
    std::atomic<int> commits{0};
    std::thread other([&] {
        SQLiteDatabase program(store->url());
        for (int move = 0; reading; ++move) {
            const QUuid to = move % 2 == 0 ? second.id : first.id;
            const QUuid from = move % 2 == 0 ? first.id : second.id;
            const QUuid planner = planners[move % 2 == 0 ? 1 : 0];
            program.transaction([&] {
                program.run("UPDATE items SET deleted_at = NULL WHERE id = ?", {sqlUUID(to)});
                program.run("UPDATE stretches SET subject_id = ?", {sqlUUID(planner)});
                program.run("UPDATE items SET deleted_at = created_at WHERE id = ?", {sqlUUID(from)});
            });
            ++commits;
        }
    });
    // The reads go on until the other program has committed often among
    // them, however the two threads are given the machine's cores.
    int mixed = 0;
    for (int round = 0; round < 60 || commits <= 60; ++round) {
        const PlanningSnapshot snapshot = readOnOneConnection();
        if (snapshot.rows.size() != 1 || snapshot.rows[0].mark != StatusMark::run)
            ++mixed;
    }
    reading = false;
    other.join();
    EXPECT_EQ(mixed, 0);
}

TEST_F(PlanningSnapshotTest, RowsKeepTheStoresOrderAndLeaveResolvedItemsOut)
{
    const auto ranked = [&](const char *title, ItemPriority priority, std::int64_t rank) {
        Item item = planningItem();
        item.title = title;
        item.priority = priority;
        item.rank = rank;
        return add(std::move(item));
    };
    ranked("Low", ItemPriority::low, 0);
    ranked("High 2", ItemPriority::high, 2);
    ranked("Unsorted", ItemPriority::unsorted, 5);
    ranked("High 1", ItemPriority::high, 1);
    addStory("Written already");
    std::vector<std::string> titles;
    for (const PlanningRow &one : load().rows)
        titles.push_back(one.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Unsorted", "High 1", "High 2", "Low"}));
}

} // namespace
} // namespace quorl::testing
