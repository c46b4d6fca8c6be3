#include "lifecycle/engine/snapshot/work_snapshot.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>

namespace quorl {
namespace {

const Date base = Date(std::chrono::seconds(1'800'000'000));

Date hoursLater(double hours)
{
    return base + std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(hours * 3600));
}

QUuid numberedID(int number)
{
    return QUuid(uint(number), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
}

StoryEntry story(int number, StoryColumn column, std::optional<QUuid> epic = std::nullopt,
                 std::optional<QUuid> phase = std::nullopt)
{
    StoryEntry entry;
    entry.id = numberedID(number);
    entry.title = "Story " + std::to_string(number);
    entry.column = column;
    entry.epicID = epic;
    entry.phaseID = phase;
    return entry;
}

EpicEntry epic(int number, EpicColumn column, const std::string &title)
{
    EpicEntry entry;
    entry.id = numberedID(number);
    entry.title = title;
    entry.column = column;
    entry.createdAt = base;
    return entry;
}

PhaseEntry phase(int number, std::int64_t position)
{
    PhaseEntry entry;
    entry.id = numberedID(number);
    entry.position = position;
    return entry;
}

std::vector<QUuid> ids(const std::vector<StoryEntry> &stories)
{
    std::vector<QUuid> found;
    for (const StoryEntry &entry : stories)
        found.push_back(entry.id);
    return found;
}

std::vector<QUuid> ids(const std::vector<const StoryEntry *> &stories)
{
    std::vector<QUuid> found;
    for (const StoryEntry *entry : stories)
        found.push_back(entry->id);
    return found;
}

std::vector<QUuid> ids(const std::vector<EpicEntry> &epics)
{
    std::vector<QUuid> found;
    for (const EpicEntry &entry : epics)
        found.push_back(entry.id);
    return found;
}

WorkSnapshot snapshotOf(std::vector<StoryEntry> stories, std::vector<EpicEntry> epics,
                        std::optional<std::string> tonightAt = std::nullopt)
{
    for (std::size_t index = 0; index < stories.size(); ++index)
        stories[index].priorityOrder = std::int64_t(index);
    WorkSnapshot snapshot;
    snapshot.stories = std::move(stories);
    snapshot.epics = std::move(epics);
    snapshot.now = base;
    snapshot.tonightAt = std::move(tonightAt);
    return snapshot;
}

// The system's zone decides calendar days; the tests fix it.
class BoardQueries : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *before = std::getenv("TZ");
        m_zone = before ? std::optional<std::string>(before) : std::nullopt;
        setenv("TZ", "Europe/London", 1);
        tzset();
    }
    void TearDown() override
    {
        if (m_zone)
            setenv("TZ", m_zone->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_zone;
};

TEST_F(BoardQueries, LookupsFollowTheirListsAndSkipMissingEntries)
{
    EpicEntry checkout = epic(100, EpicColumn::inProgress, "Checkout");
    checkout.stories = {numberedID(3), numberedID(99), numberedID(1)};
    StoryEntry phased = story(1, StoryColumn::next, checkout.id);
    phased.phase = 1;
    const WorkSnapshot snapshot = snapshotOf(
        {phased, story(2, StoryColumn::next, numberedID(555)), story(3, StoryColumn::next, checkout.id)}, {checkout});
    EXPECT_EQ(ids(snapshot.storiesOf(checkout)), (std::vector<QUuid>{numberedID(3), numberedID(1)}));
    EXPECT_EQ(snapshot.place(snapshot.stories[0]), "Checkout \u00B7 phase 2");
    EXPECT_EQ(snapshot.place(snapshot.stories[2]), "Checkout");
    EXPECT_EQ(snapshot.place(snapshot.stories[1]), std::nullopt);
    EXPECT_EQ(snapshot.epic(numberedID(7)), nullptr);
}

// The look-ups go through an index made at the first query: a copy, and a
// snapshot assigned anew, answer from their own lists, not from the index
// of the snapshot they were copied from; a move carries the index.
TEST_F(BoardQueries, ACopyOfAQueriedSnapshotAnswersFromItsOwnLists)
{
    EpicEntry checkout = epic(100, EpicColumn::inProgress, "Checkout");
    const WorkSnapshot first = snapshotOf({story(1, StoryColumn::planned, checkout.id)}, {checkout});
    ASSERT_EQ(first.story(numberedID(1)), &first.stories[0]);
    ASSERT_EQ(first.plannedGroups().size(), 1u);

    WorkSnapshot copy = first;
    copy.stories.insert(copy.stories.begin(), story(2, StoryColumn::planned, checkout.id));
    copy.epics.push_back(epic(101, EpicColumn::inProgress, "Search"));
    copy.stories.push_back(story(3, StoryColumn::planned, numberedID(101)));
    EXPECT_EQ(copy.story(numberedID(2)), &copy.stories[0]);
    EXPECT_EQ(copy.story(numberedID(1)), &copy.stories[1]);
    EXPECT_EQ(copy.epic(numberedID(101)), &copy.epics[1]);
    const std::vector<StoryGroup> groups = copy.plannedGroups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(ids(groups[0].stories), (std::vector<QUuid>{numberedID(2), numberedID(1)}));
    EXPECT_EQ(ids(groups[1].stories), (std::vector<QUuid>{numberedID(3)}));
    EXPECT_EQ(first.story(numberedID(2)), nullptr);
    EXPECT_EQ(first.story(numberedID(1)), &first.stories[0]);

    copy = first;
    EXPECT_EQ(copy.story(numberedID(2)), nullptr);
    EXPECT_EQ(copy.story(numberedID(1)), &copy.stories[0]);
    EXPECT_EQ(copy, first);

    // A move takes the index along with its lists; what is left answers
    // from its own, now empty, lists.
    const WorkSnapshot moved = std::move(copy);
    EXPECT_EQ(moved.story(numberedID(1)), &moved.stories[0]);
    EXPECT_EQ(moved.epic(numberedID(100)), &moved.epics[0]);
    EXPECT_EQ(copy.story(numberedID(1)), nullptr);
    EXPECT_EQ(copy.epic(numberedID(100)), nullptr);
}

TEST_F(BoardQueries, NextColumnSortsByEpicRankPhaseAndPlan)
{
    const EpicEntry building = epic(100, EpicColumn::inProgress, "Building");
    EpicEntry first = epic(101, EpicColumn::queued, "First");
    first.queueOrder = 0;
    const EpicEntry unordered = epic(102, EpicColumn::retro, "Unordered");
    StoryEntry planTwo = story(5, StoryColumn::next, building.id);
    planTwo.planOrder = 2;
    StoryEntry noPlan = story(6, StoryColumn::next, building.id);
    StoryEntry laterPhase = story(7, StoryColumn::next, building.id);
    laterPhase.phase = 1;
    laterPhase.planOrder = 0;
    const WorkSnapshot snapshot = snapshotOf(
        {story(1, StoryColumn::next), story(2, StoryColumn::next, unordered.id), story(3, StoryColumn::next, first.id),
         story(4, StoryColumn::done, building.id), planTwo, noPlan, laterPhase},
        {building, first, unordered});
    // Without a plan order the priority order (5 here) stands in.
    EXPECT_EQ(ids(snapshot.storiesIn(StoryColumn::next)),
              (std::vector<QUuid>{numberedID(5), numberedID(6), numberedID(7), numberedID(3), numberedID(2), numberedID(1)}));
    EXPECT_EQ(ids(snapshot.storiesIn(StoryColumn::done)), (std::vector<QUuid>{numberedID(4)}));
}

TEST_F(BoardQueries, PlannedGroupsHeadEachEpicAndPhase)
{
    EpicEntry building = epic(100, EpicColumn::inProgress, "Checkout");
    building.phases = {phase(110, 0), phase(111, 1)};
    EpicEntry tonight = epic(101, EpicColumn::queued, "Search");
    tonight.tonight = true;
    tonight.phases = {phase(120, 0)};
    EpicEntry queued = epic(102, EpicColumn::queued, "Billing");
    queued.queueOrder = 1;
    EpicEntry proposal = epic(103, EpicColumn::proposals, "Later");
    StoryEntry planOne = story(1, StoryColumn::planned, building.id, numberedID(111));
    planOne.planOrder = 1;
    const WorkSnapshot snapshot = snapshotOf(
        {planOne, story(2, StoryColumn::planned, building.id, numberedID(111)), story(3, StoryColumn::planned, building.id),
         story(4, StoryColumn::planned, tonight.id, numberedID(120)), story(5, StoryColumn::planned, queued.id),
         story(6, StoryColumn::planned, proposal.id), story(7, StoryColumn::planned, building.id, numberedID(999)),
         story(8, StoryColumn::planned)},
        {building, tonight, queued, proposal}, "23:00");
    const std::vector<StoryGroup> groups = snapshot.plannedGroups();
    std::vector<std::pair<std::string, std::vector<QUuid>>> seen;
    for (const StoryGroup &group : groups)
        seen.emplace_back(group.heading, ids(group.stories));
    // A nil plan order counts as 0 here; stories no group takes are left
    // out, as are stories without an epic.
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, std::vector<QUuid>>>{
                        {"Checkout \u00B7 phase 2", {numberedID(2), numberedID(1)}},
                        {"Checkout", {numberedID(3)}},
                        {"Billing \u00B7 queued", {numberedID(5)}},
                        {"Search \u00B7 phase 1 \u00B7 tonight 23:00", {numberedID(4)}},
                    }));
    EXPECT_EQ(ids(snapshot.storiesIn(StoryColumn::planned)), (std::vector<QUuid>{numberedID(2), numberedID(1), numberedID(3), numberedID(5), numberedID(4)}));
    EXPECT_EQ(ids(snapshot.outsideEpicEntries()), std::vector<QUuid>{});
    EXPECT_EQ(ids(snapshot.tonightEntries()), (std::vector<QUuid>{numberedID(4)}));
    EXPECT_EQ(snapshot.tonightNote(), "Tonight \u00B7 23:00 \u00B7 1 story");
}

TEST_F(BoardQueries, OutsideEpicsAreTheStoryListsStoriesOfNoEpicInItsOrder)
{
    EpicEntry building = epic(100, EpicColumn::inProgress, "Checkout");
    building.phases = {phase(110, 0)};
    EpicEntry queued = epic(101, EpicColumn::queued, "Billing");
    queued.queueOrder = 0;
    std::vector<StoryEntry> stories;
    int number = 0;
    // Every listed column, and history, which the list leaves out, with
    // stories of an epic, of a missing epic and of none, in priorities
    // that run against the order they are read in.
    for (StoryColumn column : {StoryColumn::unallocated, StoryColumn::done, StoryColumn::planned, StoryColumn::next,
                               StoryColumn::inProgress, StoryColumn::history})
        for (const std::optional<QUuid> &owner : {std::optional<QUuid>(), std::optional<QUuid>(building.id),
                                                  std::optional<QUuid>(queued.id), std::optional<QUuid>(numberedID(555)),
                                                  std::optional<QUuid>()})
            stories.push_back(story(++number, column, owner, owner == building.id ? std::optional(numberedID(110)) : std::nullopt));
    WorkSnapshot snapshot = snapshotOf(stories, {building, queued});
    for (std::size_t index = 0; index < snapshot.stories.size(); ++index)
        snapshot.stories[index].priorityOrder = std::int64_t((index * 7) % snapshot.stories.size());

    std::vector<QUuid> expected;
    for (const StoryEntry &listed : snapshot.storyList())
        if (!listed.epicID)
            expected.push_back(listed.id);
    EXPECT_EQ(expected.size(), 8u);
    EXPECT_EQ(ids(snapshot.outsideEpicEntries()), expected);
}

TEST_F(BoardQueries, EpicColumnsOrderAndGroupTheQueue)
{
    std::vector<EpicEntry> epics;
    const auto queuedEpic = [&](int number, std::optional<std::int64_t> order, std::optional<Date> built,
                                bool tonight = false) {
        EpicEntry entry = epic(number, EpicColumn::queued, "Epic " + std::to_string(number));
        entry.queueOrder = order;
        entry.buildStartedAt = built;
        entry.tonight = tonight;
        epics.push_back(entry);
    };
    queuedEpic(1, std::nullopt, std::nullopt);
    queuedEpic(2, std::nullopt, hoursLater(2));
    queuedEpic(3, 3, hoursLater(5));
    queuedEpic(4, std::nullopt, hoursLater(1));
    queuedEpic(5, 0, std::nullopt, true);
    EpicEntry never = epic(6, EpicColumn::history, "Never ready");
    EpicEntry old = epic(7, EpicColumn::history, "Old");
    old.readyAt = hoursLater(1);
    EpicEntry recent = epic(8, EpicColumn::history, "Recent");
    recent.readyAt = hoursLater(9);
    EpicEntry older = epic(9, EpicColumn::proposals, "Older");
    older.createdAt = base - std::chrono::hours(1);
    EpicEntry newer = epic(10, EpicColumn::proposals, "Newer");
    epics.insert(epics.end(), {never, old, recent, newer, older});

    WorkSnapshot snapshot = snapshotOf({}, epics, "23:00");
    EXPECT_EQ(ids(snapshot.queued()), (std::vector<QUuid>{numberedID(5), numberedID(3), numberedID(4), numberedID(2), numberedID(1)}));
    EXPECT_EQ(ids(snapshot.epicsIn(EpicColumn::history)), (std::vector<QUuid>{numberedID(8), numberedID(7), numberedID(6)}));
    EXPECT_EQ(ids(snapshot.epicsIn(EpicColumn::proposals)), (std::vector<QUuid>{numberedID(9), numberedID(10)}));
    std::vector<std::pair<std::string, std::vector<QUuid>>> groups;
    for (const EpicGroup &group : snapshot.queuedGroups())
        groups.emplace_back(group.heading, ids(group.epics));
    EXPECT_EQ(groups, (std::vector<std::pair<std::string, std::vector<QUuid>>>{
                          {"Next", {numberedID(3)}}, {"Then", {numberedID(4)}}, {"Then", {numberedID(2)}}, {"Then", {numberedID(1)}},
                          {"Tonight \u00B7 23:00", {numberedID(5)}}}));

    snapshot.epics = {epics[4]};
    snapshot.tonightAt.reset();
    ASSERT_EQ(snapshot.queuedGroups().size(), 1u);
    EXPECT_EQ(snapshot.queuedGroups()[0].heading, "Tonight");
}

TEST_F(BoardQueries, HistoryPutsTheLatestToMainFirst)
{
    StoryEntry yesterday = story(1, StoryColumn::history);
    yesterday.reachedMain = hoursLater(-24);
    StoryEntry lastWeek = story(2, StoryColumn::history);
    lastWeek.reachedMain = hoursLater(-24 * 7);
    StoryEntry neverLaterPhase = story(3, StoryColumn::history);
    neverLaterPhase.phase = 1;
    StoryEntry neverPlanned = story(4, StoryColumn::history);
    neverPlanned.planOrder = 3;
    StoryEntry never = story(5, StoryColumn::history);
    const WorkSnapshot snapshot = snapshotOf({neverLaterPhase, lastWeek, neverPlanned, never, yesterday}, {});
    EXPECT_EQ(ids(snapshot.history()), (std::vector<QUuid>{numberedID(1), numberedID(2), numberedID(5), numberedID(4), numberedID(3)}));
    EXPECT_EQ(snapshot.tonightNote(), std::nullopt);
}

StoryEntry timed(int number, std::optional<double> startedHours, std::optional<double> mergedHours,
                 std::optional<QUuid> epicID = std::nullopt, std::optional<QUuid> phaseID = std::nullopt)
{
    StoryEntry entry = story(number, StoryColumn::next, epicID, phaseID);
    if (startedHours)
        entry.startedAt = hoursLater(*startedHours);
    if (mergedHours)
        entry.mergedAt = hoursLater(*mergedHours);
    return entry;
}

TEST_F(BoardQueries, MedianTakesTheUpperMiddle)
{
    const auto medianOf = [](std::vector<StoryEntry> stories) { return snapshotOf(std::move(stories), {}).medianStorySeconds(); };
    EXPECT_EQ(medianOf({}), std::nullopt);
    const double second = 1.0 / 3600;
    EXPECT_EQ(medianOf({timed(1, 0, 10 * second), timed(2, 0, 20 * second), timed(3, 0, 30 * second),
                        timed(4, 0, 40 * second)}),
              30);
    EXPECT_EQ(medianOf({timed(1, 0, 30 * second), timed(2, 0, 10 * second), timed(3, 0, 20 * second),
                        timed(4, 5, 1), timed(5, std::nullopt, 1)}),
              20);
}

TEST_F(BoardQueries, RemainingTimeTakesTheLongestOpenStoryPerPhase)
{
    // The median story takes two hours.
    EpicEntry checkout = epic(100, EpicColumn::queued, "Checkout");
    PhaseEntry open = phase(110, 0);
    open.stories = {numberedID(3), numberedID(4)};
    open.tests = {{numberedID(50), "suite", 90'000}, {numberedID(51), "other", std::nullopt}};
    PhaseEntry green = phase(111, 1);
    green.stories = {numberedID(5)};
    green.gate = GateRun(GateKind::phase, green.id, "abc", GateRequester::quorl, base, base, GateResult::green);
    checkout.phases = {open, green};
    checkout.stories = {numberedID(3), numberedID(4), numberedID(5), numberedID(6)};
    const std::vector<StoryEntry> stories{
        timed(1, -10, -8), timed(2, -10, -8),
        // Started 30 minutes ago: 1.5 hours left; not started: 2 hours.
        timed(3, -0.5, std::nullopt, checkout.id, open.id), timed(4, std::nullopt, std::nullopt, checkout.id, open.id),
        timed(5, std::nullopt, std::nullopt, checkout.id, green.id),
        // Started longer ago than the median: nothing left.
        timed(6, -3, std::nullopt, checkout.id),
    };
    const WorkSnapshot snapshot = snapshotOf(stories, {checkout});
    EXPECT_DOUBLE_EQ(*snapshot.remainingSeconds(checkout), 0 + 7200 + 90);
    EXPECT_EQ(snapshotOf({}, {checkout}).remainingSeconds(checkout), std::nullopt);
}

TEST_F(BoardQueries, ExpectedStartAddsUpTheChainAhead)
{
    // Now is 1 Jan 2027, 03:00 UTC and London; the median story takes
    // `hours`, and every epic ahead has one story not started.
    const auto chain = [](double hours, std::vector<EpicEntry> epics) {
        std::vector<StoryEntry> stories{timed(1, -hours, 0)};
        int number = 10;
        for (EpicEntry &each : epics) {
            stories.push_back(timed(number, std::nullopt, std::nullopt, each.id));
            each.stories = {numberedID(number++)};
        }
        WorkSnapshot snapshot = snapshotOf(stories, epics);
        snapshot.now = Date(std::chrono::seconds(1'798'772'400));
        return snapshot;
    };
    EpicEntry first = epic(1, EpicColumn::inProgress, "Checkout");
    EpicEntry second = epic(2, EpicColumn::queued, "Search");
    second.startsAfter = first.id;
    second.queueOrder = 0;
    EpicEntry third = epic(3, EpicColumn::queued, "Billing");
    third.startsAfter = second.id;
    third.queueOrder = 1;

    EXPECT_EQ(chain(2, {first, second, third}).expectedStart(third), "~today");
    // Past midnight of now's day, though under a day away.
    EXPECT_EQ(chain(11, {first, second, third}).expectedStart(third), "~Sat 2 Jan");
    EXPECT_EQ(chain(2, {first, second, third}).expectedStart(first), std::nullopt);

    WorkSnapshot withGroups = chain(2, {first, second, third});
    const std::vector<EpicGroup> groups = withGroups.queuedGroups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].heading, "Next \u00B7 ~today");

    EpicEntry releasedFirst = first;
    releasedFirst.releasedAt = base;
    const WorkSnapshot afterReleased = chain(2, {releasedFirst, second});
    EXPECT_EQ(afterReleased.ahead(second), std::nullopt);
    EXPECT_EQ(afterReleased.expectedStart(second), std::nullopt);
    EXPECT_EQ(afterReleased.queuedGroups()[0].heading, "Next");

    // Without an estimate the heading names the epic ahead.
    WorkSnapshot unestimated = snapshotOf({}, {first, second});
    EXPECT_EQ(unestimated.queuedGroups()[0].heading, "Next \u00B7 after Checkout");

    EpicEntry circleA = epic(4, EpicColumn::queued, "A");
    EpicEntry circleB = epic(5, EpicColumn::queued, "B");
    circleA.startsAfter = circleB.id;
    circleB.startsAfter = circleA.id;
    EXPECT_EQ(chain(2, {circleA, circleB}).expectedStart(circleA), std::nullopt);
}

TEST(WorkSnapshotValues, ColumnsTestsAndEquality)
{
    EXPECT_EQ(epicColumnFromRaw(4), EpicColumn::history);
    EXPECT_EQ(epicColumnFromRaw(5), std::nullopt);
    EXPECT_EQ(storyColumnFromRaw(6), StoryColumn::proposed);
    EXPECT_EQ(storyColumnFromRaw(7), std::nullopt);
    EXPECT_EQ(storyColumnFromRaw(-1), std::nullopt);
    EXPECT_LT(StoryColumn::next, StoryColumn::inProgress);
    EXPECT_LT(StoryColumn::inProgress, StoryColumn::done);

    EXPECT_EQ(WorkSnapshot::seconds({}), std::nullopt);
    EXPECT_EQ(WorkSnapshot::seconds({{numberedID(1), "a", std::nullopt}}), std::nullopt);
    EXPECT_EQ(WorkSnapshot::seconds({{numberedID(1), "a", 0}}), 0);
    EXPECT_EQ(WorkSnapshot::seconds({{numberedID(1), "a", 1500}, {numberedID(2), "b", std::nullopt}, {numberedID(3), "c", 2500}}), 4);

    EXPECT_NE(EpicReleasePointer::inRelease(numberedID(1), "1.0.0"), EpicReleasePointer::released(numberedID(1), "1.0.0"));
    StoryEntry a = story(1, StoryColumn::next);
    a.warnings = {"x", "y"};
    StoryEntry b = a;
    b.warnings = {"y", "x"};
    EXPECT_NE(a, b);
    EXPECT_NE(snapshotOf({a, story(2, StoryColumn::next)}, {}), snapshotOf({story(2, StoryColumn::next), a}, {}));
}

// Equal only where every list and value is: the time of the read, the
// tonight time, each epic and each story; the index made by a query is no
// part of what a snapshot says. Saying the same of the work leaves the time
// of the read aside.
TEST(WorkSnapshotValues, SnapshotsAreEqualOnlyWhereEveryPartIs)
{
    const WorkSnapshot shown = snapshotOf(
        {story(1, StoryColumn::next), story(2, StoryColumn::done)}, {epic(3, EpicColumn::queued, "Checkout")}, "22:00");
    WorkSnapshot queried = shown;
    ASSERT_NE(queried.story(numberedID(2)), nullptr);
    EXPECT_EQ(queried, shown);

    EXPECT_TRUE(queried.saysTheSame(shown));

    struct Change {
        const char *name;
        std::function<void(WorkSnapshot &)> make;
        bool sameWork;
    };
    const Change changes[] = {
        {"read later", [](WorkSnapshot &s) { s.now = hoursLater(0.001); }, true},
        {"no tonight time", [](WorkSnapshot &s) { s.tonightAt.reset(); }, false},
        {"an epic renamed", [](WorkSnapshot &s) { s.epics[0].title = "Payments"; }, false},
        {"an epic more", [](WorkSnapshot &s) { s.epics.push_back(epic(4, EpicColumn::proposals, "Search")); }, false},
        {"the last story renamed", [](WorkSnapshot &s) { s.stories[1].title = "Story two"; }, false},
        {"a story fewer", [](WorkSnapshot &s) { s.stories.pop_back(); }, false},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.name);
        WorkSnapshot changed = shown;
        change.make(changed);
        EXPECT_NE(changed, shown);
        EXPECT_NE(shown, changed);
        EXPECT_EQ(changed.saysTheSame(shown), change.sameWork);
        EXPECT_EQ(shown.saysTheSame(changed), change.sameWork);
    }
}

// A large record is compared in runs of entries shared among threads, the
// epics first and then the stories, 256 to a run: a change in any run, at
// either end of one, where the epics give way to the stories, or in the
// last, shorter run, is told both ways, and a copy read later still says
// the same.
TEST(WorkSnapshotValues, LargeSnapshotsAreToldApartWhereverAnEntryDiffers)
{
    std::vector<StoryEntry> stories;
    for (int number = 1; number <= 2'100; ++number)
        stories.push_back(story(number, StoryColumn::next));
    std::vector<EpicEntry> epics;
    for (int number = 1; number <= 150; ++number)
        epics.push_back(epic(10'000 + number, EpicColumn::queued, "Epic " + std::to_string(number)));
    const WorkSnapshot shown = snapshotOf(std::move(stories), std::move(epics), "22:00");

    WorkSnapshot later = shown;
    later.now = hoursLater(1);
    EXPECT_TRUE(later.saysTheSame(shown));
    EXPECT_TRUE(shown.saysTheSame(later));

    const auto toldApart = [&](const std::string &where, const std::function<void(WorkSnapshot &)> &change) {
        SCOPED_TRACE(where);
        WorkSnapshot changed = later;
        change(changed);
        EXPECT_FALSE(changed.saysTheSame(shown));
        EXPECT_FALSE(shown.saysTheSame(changed));
    };
    for (const std::size_t place : {0, 105, 106, 361, 362, 511, 512, 1'023, 1'024, 1'897, 1'898, 2'099})
        toldApart("story " + std::to_string(place),
            [place](WorkSnapshot &changed) { changed.stories[place].title += " again"; });
    for (const std::size_t place : {0, 63, 64, 127, 128, 149})
        toldApart("epic " + std::to_string(place),
            [place](WorkSnapshot &changed) { changed.epics[place].title += " again"; });
}

} // namespace
} // namespace quorl
