#include "work_record_fixture.h"

#include "../store_work_reads.h"
#include "lifecycle/engine/snapshot/gathered_tables.h"
#include "lifecycle/engine/snapshot/work_reads.h"
#include "record/database/live_select.h"
#include "record/database/sqlite_database.h"
#include "record/queries/stage_completion.h"
#include "record/sql_value.h"
#include "record/store_session.h"
#include "record/types/item_scope.h"
#include "record/types/show.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace quorl::testing {
namespace {

using GatheredTablesTest = WorkRecordTest;

bool holdsTheEpicOfEachStory(const GatheredTables &tables)
{
    const auto held = [&tables](const std::optional<QUuid> &epicID) {
        return !epicID || std::any_of(tables.epics.begin(), tables.epics.end(),
                                      [&epicID](const Epic &epic) { return epic.id == *epicID; });
    };
    if (tables.items.stories)
        return std::all_of(tables.items.stories->begin(), tables.items.stories->end(),
                           [&held](const Item &story) { return held(story.epicID); });
    return std::all_of(tables.items.planned.begin(), tables.items.planned.end(),
                       [&held](const PlannedItem &item) { return held(item.epicID); });
}

// Another program moves a story from one epic to the other and deletes the
// epic it left, each move one commit, while the tables are gathered. Its
// commits also keep the connections beside the session from starting on
// one state, so the session reads alone: still every gathering holds one
// state, the story under an epic it holds too.
TEST_F(GatheredTablesTest, EachGatheringReadsOneStateWhileAnotherProgramCommits)
{
    const Epic first = addEpic("First");
    addEpic("Second");
    addStory("Story", first.id);
    const std::string file = perform([](StoreSession &session) { return recordFile(session); });
    ASSERT_FALSE(file.empty());

    std::atomic<bool> gathering{true};
    std::atomic<int> commits{0};
    std::thread other([&] {
        SQLiteDatabase program(file);
        for (int move = 0; gathering; ++move) {
            const std::string to = move % 2 == 0 ? "Second" : "First";
            const std::string from = move % 2 == 0 ? "First" : "Second";
            program.transaction([&] {
                program.run("UPDATE epics SET deleted_at = NULL WHERE title = ?", {SQLValue(to)});
                program.run("UPDATE items SET epic_id = (SELECT id FROM epics WHERE title = ?) WHERE title = 'Story'",
                            {SQLValue(to)});
                program.run("UPDATE epics SET deleted_at = created_at WHERE title = ?", {SQLValue(from)});
            });
            ++commits;
        }
    });
    // The gatherings go on until the other program has committed often
    // among them, however the two threads are given the machine's cores.
    int mixed = 0;
    for (int round = 0; round < 60 || commits <= 60; ++round)
        perform([&mixed](StoreSession &session) {
            if (!holdsTheEpicOfEachStory(gatheredTables(session)))
                ++mixed;
        });
    gathering = false;
    other.join();
    EXPECT_EQ(mixed, 0);
}

// How many rows each of the gathered tables holds, in the order of
// GatheredTable: the stories read with the items stand after them.
std::vector<std::size_t> tableSizes(const GatheredTables &tables)
{
    return {tables.items.planned.size(),
            tables.items.stories ? tables.items.stories->size() : 0,
            tables.phases.size(),
            tables.subtasks.size(),
            tables.shows.size(),
            tables.completions.size(),
            tables.conversations.size(),
            tables.stretches.size(),
            tables.openInputs.size(),
            tables.events.size(),
            tables.tests.size(),
            tables.scopes.size(),
            tables.selected.size(),
            tables.linkedScopes.size(),
            tables.findings.size(),
            tables.questions.size(),
            tables.deletedPieces.size(),
            tables.runs.size(),
            tables.released.size(),
            tables.surfaces.size(),
            tables.epics.size()};
}

std::vector<std::pair<QUuid, std::size_t>> linkPairs(const std::vector<GatheredLink> &links)
{
    std::vector<std::pair<QUuid, std::size_t>> pairs;
    for (const GatheredLink &link : links)
        pairs.emplace_back(link.key, link.place);
    return pairs;
}

// Each table is named to the caller once, when no read still to come looks
// at it: a caller that takes every table away as it is named gets what a
// gathering that leaves them in place holds, the links into the tests and
// the scopes too, which are read from those tables.
TEST_F(GatheredTablesTest, EachTableIsHandedOverOnceNoReadLooksAtItAgain)
{
    const Epic epic = addEpic("Checkout");
    addPhase(epic.id, 0);
    const Item story = addStory("Pay", epic.id);
    addStory("Refund", epic.id);
    addSubtask(story.id, 0, "Card form");
    addSelectedTest(story.id, "pays by card", 1200);
    addSelectedTest(story.id, "pays by transfer", std::nullopt);
    for (const char *name : {"payments", "refunds"})
        add(ItemScope(story.id, add(Scope(name, ScopeKind::feature)).id));
    addInput(InputKind::look, story.id);
    addStretch(story.id, StretchKind::working, clock.now() - std::chrono::minutes(10), std::nullopt);

    perform([&](StoreSession &session) {
        const GatheredTables whole = gatheredTables(session);
        GatheredTables taken;
        std::vector<GatheredTable> named;
        std::mutex taking;
        const GatheredTables left = gatheredTables(
            session, [&](GatheredTable table, GatheredTables &tables) {
                const std::lock_guard lock(taking);
                named.push_back(table);
                const auto take = [&](auto member) { taken.*member = std::exchange(tables.*member, {}); };
                switch (table) {
                case GatheredTable::items: take(&GatheredTables::items); break;
                case GatheredTable::phases: take(&GatheredTables::phases); break;
                case GatheredTable::subtasks: take(&GatheredTables::subtasks); break;
                case GatheredTable::shows: take(&GatheredTables::shows); break;
                case GatheredTable::completions: take(&GatheredTables::completions); break;
                case GatheredTable::conversations: take(&GatheredTables::conversations); break;
                case GatheredTable::stretches: take(&GatheredTables::stretches); break;
                case GatheredTable::openInputs: take(&GatheredTables::openInputs); break;
                case GatheredTable::events: take(&GatheredTables::events); break;
                case GatheredTable::tests: take(&GatheredTables::tests); break;
                case GatheredTable::scopes: take(&GatheredTables::scopes); break;
                case GatheredTable::selected: take(&GatheredTables::selected); break;
                case GatheredTable::linkedScopes: take(&GatheredTables::linkedScopes); break;
                case GatheredTable::findings: take(&GatheredTables::findings); break;
                case GatheredTable::questions: take(&GatheredTables::questions); break;
                case GatheredTable::deletedPieces: take(&GatheredTables::deletedPieces); break;
                case GatheredTable::runs: take(&GatheredTables::runs); break;
                case GatheredTable::released: take(&GatheredTables::released); break;
                case GatheredTable::surfaces: take(&GatheredTables::surfaces); break;
                case GatheredTable::epics: take(&GatheredTables::epics); break;
                }
            });
        std::sort(named.begin(), named.end());
        std::vector<GatheredTable> every;
        for (std::size_t table = 0; table < gatheredTableCount; ++table)
            every.push_back(GatheredTable(table));
        EXPECT_EQ(named, every);
        EXPECT_EQ(tableSizes(taken), tableSizes(whole));
        EXPECT_EQ(tableSizes(left), std::vector<std::size_t>(tableSizes(whole).size(), 0));
        EXPECT_EQ(whole.selected.size(), 2u);
        EXPECT_EQ(whole.linkedScopes.size(), 2u);
        EXPECT_EQ(linkPairs(taken.selected), linkPairs(whole.selected));
        EXPECT_EQ(linkPairs(taken.linkedScopes), linkPairs(whole.linkedScopes));
        return 0;
    });
}

// The items are read in two halves of their rowids, each put in the
// backlog's order on its own and merged, and the items of epics and phases
// kept apart with only their ids; every answer that the load takes from
// them is the store's own. Each state stands in both halves, all made at
// one time with ranks alike, so that the halves' stories interleave and
// only the rowid settles ties between them.
TEST_F(GatheredTablesTest, ItemsReadInHalvesAnswerAsTheStoreReads)
{
    const Epic epic = addEpic("Checkout");
    const Epic other = addEpic("Search");
    const Phase early = addPhase(epic.id, 0);
    const Phase late = addPhase(epic.id, 1);
    const Phase gone = addPhase(other.id, 0);
    runTask(store->remove<Phase>(gone.id));
    const QUuid developer = addConversation(ConversationRole::developer, std::nullopt).id;
    addStretch(developer, StretchKind::working, clock.now() - std::chrono::minutes(40), std::nullopt);

    struct State {
        const char *name;
        std::optional<Resolution> resolution;
        ItemPriority priority;
        std::optional<QUuid> epicID;
        std::optional<QUuid> phaseID;
        std::optional<std::int64_t> planOrder;
        bool deleted = false;
    };
    const State states[] = {
        {"in the later phase", Resolution::story, ItemPriority::normal, epic.id, late.id, 1},
        {"in the earlier phase, later in the plan", Resolution::story, ItemPriority::high, epic.id, early.id, 2},
        {"in the earlier phase, unordered", Resolution::story, ItemPriority::low, epic.id, early.id, std::nullopt},
        {"in the epic, no phase", Resolution::story, ItemPriority::unsorted, epic.id, std::nullopt, 0},
        {"in a deleted phase", Resolution::story, ItemPriority::normal, other.id, gone.id, 0},
        {"outside any epic", Resolution::story, ItemPriority::high, std::nullopt, std::nullopt, std::nullopt},
        {"unresolved, in the epic", std::nullopt, ItemPriority::high, epic.id, early.id, 3},
        {"planned, in the epic", Resolution::planned, ItemPriority::normal, epic.id, std::nullopt, 4},
        {"unresolved, outside", std::nullopt, ItemPriority::high, std::nullopt, std::nullopt, std::nullopt},
        {"a deleted story", Resolution::story, ItemPriority::high, epic.id, early.id, 0, true},
    };
    std::vector<QUuid> ids;
    std::vector<QUuid> deleted;
    perform([&](StoreSession &session) {
        for (const char *half : {"first", "second"})
            for (const State &state : states) {
                const std::optional<Date> resolvedAt
                    = state.resolution ? std::optional(clock.now()) : std::nullopt;
                Item item(std::string(state.name) + ", " + half, std::string("body of ") + state.name, state.priority,
                          0, ItemSourceKind::person, 1, std::nullopt, std::nullopt, state.resolution, resolvedAt,
                          std::string(half), state.epicID, state.phaseID, state.planOrder, std::nullopt,
                          state.resolution ? std::optional(developer) : std::nullopt, state.planOrder == 1,
                          PrototypeWish::optional);
                const QUuid id = session.insertRow(item).id;
                ids.push_back(id);
                if (state.deleted)
                    deleted.push_back(id);
            }
        return 0;
    });
    for (const QUuid &id : deleted)
        runTask(store->remove<Item>(id));
    // About the second half's story in the later phase.
    addInput(InputKind::look, ids.at(std::size(states)));

    perform([&](StoreSession &session) {
        // Every row in the one half or the other, each state in both.
        EXPECT_EQ(session.database().queryInt("SELECT max(rowid) FROM items"), 2 * std::ssize(states));
        const std::unique_ptr<WorkReads> gathered = gatheredWorkReads(session);
        const std::unique_ptr<WorkReads> own = storeWorkReads(session);
        EXPECT_EQ(gathered->stories().size(), 12u);
        EXPECT_EQ(loadedFields(gathered->stories()), loadedFields(own->stories()));
        for (const Epic &each : own->epics()) {
            SCOPED_TRACE(each.title);
            EXPECT_EQ(gathered->storyIDsOfEpic(each.id), own->storyIDsOfEpic(each.id));
            const EpicProgress progress = gathered->epicProgress(each);
            const EpicProgress ownProgress = own->epicProgress(each);
            EXPECT_EQ(progress.openInputs, ownProgress.openInputs);
            EXPECT_EQ(progress.agentWorking, ownProgress.agentWorking);
            EXPECT_EQ(gathered->stretchTotalsOfEpic(each, clock.now()), own->stretchTotalsOfEpic(each, clock.now()));
        }
        for (const Phase &phase : {early, late, gone}) {
            SCOPED_TRACE(phase.position);
            EXPECT_EQ(gathered->storyIDsOfPhase(phase.id), own->storyIDsOfPhase(phase.id));
        }
        EXPECT_EQ(gathered->storyIDsOfEpic(epic.id).size(), 8u);
        EXPECT_EQ(gathered->epicProgress(own->epics().front()).openInputs.size(), 1u);
        return 0;
    });
}

// The reads make room ahead from the largest rowid, and a row given one
// far above the rows there are (another program may set any) must not ask
// for room no machine has: the load reads such a record as the store does.
TEST_F(GatheredTablesTest, RowsGivenHugeRowidsAreReadAsTheStoreReads)
{
    const Epic epic = addEpic("Checkout");
    const Item story = addStory("Pay", epic.id);
    addStory("Refund", epic.id);
    addStretch(story.id, StretchKind::working, clock.now() - std::chrono::minutes(40),
               clock.now() - std::chrono::minutes(30));
    addStretch(story.id, StretchKind::waitingForInput, clock.now() - std::chrono::minutes(20), std::nullopt);
    perform([&](StoreSession &session) {
        for (const char *table : {"stretches", "items"})
            session.database().run("UPDATE " + std::string(table)
                                   + " SET rowid = 4611686018427387904 WHERE rowid = (SELECT min(rowid) FROM "
                                   + table + ")");
        const std::unique_ptr<WorkReads> gathered = gatheredWorkReads(session);
        const std::unique_ptr<WorkReads> own = storeWorkReads(session);
        EXPECT_EQ(loadedFields(gathered->stories()), loadedFields(own->stories()));
        EXPECT_EQ(gathered->storyIDsOfEpic(epic.id), own->storyIDsOfEpic(epic.id));
        EXPECT_EQ(gathered->stretchesFor(story.id).size(), 2u);
        EXPECT_EQ(gathered->stretchTotalsOfEpic(epic, clock.now()), own->stretchTotalsOfEpic(epic, clock.now()));
        return 0;
    });
}

// The parts of the rowids that the reads of a table are tried in: one part
// is the whole table, and with more the rows of each case cross the parts'
// bounds every way.
constexpr std::size_t partCounts[] = {1, 2, 3, 4};

// Reads the `count` parts of a table by `read`, none of them read whole,
// and joins them by `join`.
template<typename Read, typename Join>
auto joinedOfParts(StoreSession &session, std::size_t count, Read read, Join join)
{
    std::vector<decltype(read(session, RowidPart{}))> parts;
    for (std::size_t index = 0; index < count; ++index) {
        parts.push_back(read(session, RowidPart{index, count}));
        EXPECT_FALSE(parts.back().whole);
    }
    return join(std::move(parts));
}

// The stretches are read in parts of their rowids, each put in order on its
// own connection, and joined. Each case lists the start minutes of its
// stretches in rowid order. Every other stretch is of one subject, which so
// has rows in every part, the others each of a subject of its own, and
// each ends at a time of its own, so that a tie shows which came first.
TEST_F(GatheredTablesTest, StretchesReadInPartsComeInTheStoresOrder)
{
    struct Case {
        const char *name;
        std::vector<int> minutes;
    };
    const Case cases[] = {
        {"in order, ties across the bounds", {1, 2, 2, 3, 3, 4, 5, 5}},
        {"each half in order, the halves interleaved", {1, 3, 5, 7, 2, 3, 5, 8}},
        {"the later rows wholly earlier", {7, 8, 5, 6, 3, 4, 1, 2}},
        {"out of order within the parts, ties across them", {4, 2, 4, 1, 2, 4, 1, 3}},
        {"all at one instant", {2, 2, 2, 2, 2, 2, 2, 2}},
        {"odd rows over", {3, 1, 2, 3, 1, 2, 3, 1, 2, 2, 1}},
    };
    const QUuid shared = QUuid::createUuid();
    using Loaded = std::tuple<QUuid, StretchKind, Date, std::optional<Date>>;
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        perform([&](StoreSession &session) {
            // With no row left, the rowids start again from one.
            session.database().run("DELETE FROM stretches");
            return 0;
        });
        for (std::size_t index = 0; index < each.minutes.size(); ++index) {
            const Date startedAt = clock.now() - std::chrono::minutes(60 - each.minutes[index]);
            // Only a subject of its own may hold an open stretch of a kind.
            const bool own = index % 2 == 1;
            const std::optional<Date> endedAt = own && index % 4 == 1
                                                    ? std::nullopt
                                                    : std::optional(startedAt + std::chrono::seconds(index + 1));
            addStretch(own ? QUuid::createUuid() : shared,
                       index % 3 == 0 ? StretchKind::working : StretchKind::waitingForInput, startedAt, endedAt);
        }
        perform([&](StoreSession &session) {
            EXPECT_EQ(session.database().queryInt("SELECT max(rowid) FROM stretches"), std::ssize(each.minutes));
            const auto loaded = [](const std::vector<Stretch> &stretches) {
                std::vector<Loaded> rows;
                for (const Stretch &stretch : stretches)
                    rows.emplace_back(stretch.subjectID, stretch.kind, stretch.startedAt, stretch.endedAt);
                return rows;
            };
            const std::vector<Loaded> own = loaded(selectLive<Stretch>(session, "1", "started_at, rowid"));
            for (const std::size_t count : partCounts) {
                SCOPED_TRACE(count);
                std::vector<Loaded> joined;
                for (const StretchSpan &stretch :
                     joinedOfParts(session, count, stretchSpansOfPart, [](auto parts) {
                         return joinedStretchSpans(std::move(parts));
                     }))
                    joined.emplace_back(stretch.subjectID, stretch.kind, stretch.startedAt, stretch.endedAt);
                EXPECT_EQ(joined, own);
            }
            // And the load, in its own parts, gives the shared subject's
            // stretches as the store's read of them does.
            EXPECT_EQ(loaded(gatheredWorkReads(session)->stretchesFor(shared)),
                      loaded(storeWorkReads(session)->stretchesFor(shared)));
            return 0;
        });
    }
}

// Rows read in the order of their time, their creation and their rowid:
// each case lists the minutes of each row's time and its creation in rowid
// order.
struct TimedRows {
    const char *name;
    std::vector<std::pair<int, int>> minutes;
};
const TimedRows timedRows[] = {
    {"in order, ties across the bounds", {{1, 1}, {2, 1}, {2, 1}, {3, 2}, {3, 2}, {4, 1}, {5, 3}, {5, 3}}},
    {"one time, the creations out of order", {{2, 4}, {2, 3}, {2, 2}, {2, 1}, {2, 4}, {2, 3}, {2, 2}, {2, 1}}},
    {"the later rows wholly earlier", {{7, 1}, {8, 1}, {5, 1}, {6, 1}, {3, 1}, {4, 1}, {1, 1}, {2, 1}}},
    {"all alike, one odd row over", {{2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}}},
};

// The events too are read in parts of their rowids and joined: the warnings
// and the verdicts about epics and phases, in the order of "at, created_at,
// rowid", through the timed rows. The kinds and subjects go round,
// verdicts about stories among them, which the load leaves out.
TEST_F(GatheredTablesTest, EventsReadInPartsComeInTheStoresOrder)
{
    const Epic epic = addEpic("Epic");
    const Phase phase = addPhase(epic.id, 0);
    const Item story = addStory("Story", epic.id);
    struct Made {
        EventKind kind;
        EventSubjectKind subjectKind;
        QUuid subject;
    };
    const Made made[] = {
        {EventKind::warning, EventSubjectKind::story, story.id},
        {EventKind::verdict, EventSubjectKind::epic, epic.id},
        {EventKind::verdict, EventSubjectKind::story, story.id},
        {EventKind::warning, EventSubjectKind::epic, epic.id},
        {EventKind::verdict, EventSubjectKind::phase, phase.id},
    };
    using Loaded = std::tuple<Date, EventKind, QUuid, std::optional<std::string>, Date>;
    const auto loaded = [](const std::vector<Event> &events) {
        std::vector<Loaded> rows;
        for (const Event &event : events)
            rows.emplace_back(event.at, event.kind, event.subjectID, event.detail, event.createdAt);
        return rows;
    };
    const Date base = clock.now() - std::chrono::hours(1);
    for (const TimedRows &each : timedRows) {
        SCOPED_TRACE(each.name);
        perform([&](StoreSession &session) {
            // With no row left, the rowids start again from one.
            session.database().run("DELETE FROM events");
            for (std::size_t index = 0; index < each.minutes.size(); ++index) {
                const Made &what = made[index % std::size(made)];
                Event event(base + std::chrono::minutes(each.minutes[index].first), what.kind, what.subjectKind,
                            what.subject, std::nullopt, std::nullopt, std::to_string(index));
                session.insertRow(event);
                session.database().run("UPDATE events SET created_at = ? WHERE rowid = ?",
                                       {sqlDate(base + std::chrono::minutes(each.minutes[index].second)),
                                        SQLValue(std::int64_t(index + 1))});
            }
            return 0;
        });
        perform([&](StoreSession &session) {
            EXPECT_EQ(session.database().queryInt("SELECT max(rowid) FROM events"), std::ssize(each.minutes));
            const std::vector<Loaded> own = loaded(selectLive<Event>(
                session, "kind = 'warning' OR (kind = 'verdict' AND subject_kind IN ('epic', 'phase'))",
                "at, created_at, rowid"));
            EXPECT_GT(own.size(), each.minutes.size() / 2);
            for (const std::size_t count : partCounts) {
                SCOPED_TRACE(count);
                EXPECT_EQ(loaded(joinedOfParts(session, count, warningsAndVerdictsOfPart,
                                               [](auto parts) { return joinedWarningsAndVerdicts(std::move(parts)); })),
                          own);
            }
            return 0;
        });
    }
}

// The subtasks too are read in parts of their rowids and joined, in the
// order of their positions with ties in rowid order. Each case lists the
// positions in rowid order, each subtask of a story of its own, as a story
// holds one at each position.
TEST_F(GatheredTablesTest, SubtasksReadInPartsComeInTheStoresOrder)
{
    struct Case {
        const char *name;
        std::vector<int> positions;
    };
    const Case cases[] = {
        {"in order, ties across the bounds", {0, 1, 1, 2, 3, 3, 4, 5}},
        {"the halves interleaved", {0, 2, 4, 6, 1, 2, 4, 7}},
        {"the later rows wholly before", {6, 7, 4, 5, 2, 3, 0, 1}},
        {"out of order within the parts, ties across them", {3, 1, 3, 0, 1, 3, 0, 2}},
        {"one odd row over", {2, 0, 1, 2, 0, 1, 2}},
    };
    std::vector<QUuid> stories;
    for (int index = 0; index < 8; ++index)
        stories.push_back(addStory("Story " + std::to_string(index)).id);
    using Loaded = std::tuple<QUuid, std::int64_t, std::string>;
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        perform([&](StoreSession &session) {
            // With no row left, the rowids start again from one.
            session.database().run("DELETE FROM subtasks");
            return 0;
        });
        for (std::size_t index = 0; index < each.positions.size(); ++index)
            addSubtask(stories[index], each.positions[index], "part made " + std::to_string(index));
        perform([&](StoreSession &session) {
            std::vector<Loaded> own;
            for (const Subtask &subtask : selectLive<Subtask>(session, "1", "position, rowid"))
                own.emplace_back(subtask.id, subtask.position, subtask.what);
            for (const std::size_t count : partCounts) {
                SCOPED_TRACE(count);
                std::vector<Loaded> joined;
                for (const Subtask &subtask : joinedOfParts(session, count, liveSubtasksOfPart, [](auto parts) {
                         return joinedSubtasks(std::move(parts));
                     }))
                    joined.emplace_back(subtask.id, subtask.position, subtask.what);
                EXPECT_EQ(joined, own);
            }
            return 0;
        });
    }
}

// The shows and the unvoided completions too are read in parts of their
// rowids and joined, each in the order of its time, its creation and its
// rowid, through the timed rows; every third completion is voided, which
// the load leaves out.
TEST_F(GatheredTablesTest, ShowsAndCompletionsReadInPartsComeInTheStoresOrder)
{
    const Item story = addStory("Story");
    const Show made = addShow(story.id, std::nullopt, "abc1234");
    const Date base = clock.now() - std::chrono::hours(1);
    const auto at = [&base](int minutes) { return sqlDate(base + std::chrono::minutes(minutes)); };
    using LoadedShow = std::tuple<QUuid, Date, Date, std::string>;
    const auto shows = [](const std::vector<Show> &rows) {
        std::vector<LoadedShow> loaded;
        for (const Show &show : rows)
            loaded.emplace_back(show.id, show.shownAt, show.createdAt, show.commitSHA);
        return loaded;
    };
    using LoadedCompletion = std::tuple<QUuid, QUuid, Date, Date>;
    const auto completions = [](const std::vector<StageCompletion> &rows) {
        std::vector<LoadedCompletion> loaded;
        for (const StageCompletion &completion : rows)
            loaded.emplace_back(completion.id, completion.subjectID, completion.completedAt, completion.createdAt);
        return loaded;
    };
    for (const TimedRows &each : timedRows) {
        SCOPED_TRACE(each.name);
        perform([&](StoreSession &session) {
            // With no row left, the rowids start again from one.
            session.database().run("DELETE FROM shows");
            session.database().run("DELETE FROM stage_completions");
            for (std::size_t index = 0; index < each.minutes.size(); ++index) {
                const auto [time, creation] = each.minutes[index];
                const SQLValue rowid(std::int64_t(index + 1));
                Show show = made;
                show.id = QUuid::createUuid();
                show.commitSHA = std::to_string(index);
                session.insertRow(show);
                session.database().run("UPDATE shows SET shown_at = ?, created_at = ? WHERE rowid = ?",
                                       {at(time), at(creation), rowid});
                // Each of a subject of its own: a subject holds one live
                // completion of a stage.
                session.insertRow(StageCompletion(Stage::story(StoryStage::merged), QUuid::createUuid(), clock.now(),
                                                  Party::quorl(), std::nullopt));
                session.database().run(
                    "UPDATE stage_completions SET completed_at = ?, created_at = ?, voided_at = ? WHERE rowid = ?",
                    {at(time), at(creation), index % 3 == 2 ? at(time) : SQLValue(), rowid});
            }
            return 0;
        });
        perform([&](StoreSession &session) {
            const std::vector<LoadedShow> ownShows
                = shows(selectLive<Show>(session, "1", "shown_at, created_at, rowid"));
            const std::vector<LoadedCompletion> ownCompletions = completions(
                selectLive<StageCompletion>(session, "voided_at IS NULL", "completed_at, created_at, rowid"));
            EXPECT_EQ(ownShows.size(), each.minutes.size());
            EXPECT_EQ(ownCompletions.size(), each.minutes.size() - each.minutes.size() / 3);
            for (const std::size_t count : partCounts) {
                SCOPED_TRACE(count);
                EXPECT_EQ(shows(joinedOfParts(session, count, liveShowsOfPart,
                                              [](auto parts) { return joinedShows(std::move(parts)); })),
                          ownShows);
                EXPECT_EQ(completions(joinedOfParts(session, count, unvoidedCompletionsOfPart,
                                                    [](auto parts) { return joinedCompletions(std::move(parts)); })),
                          ownCompletions);
            }
            return 0;
        });
    }
}

} // namespace
} // namespace quorl::testing
