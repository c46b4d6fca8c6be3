#include "record/queries/proof_queries.h"

#include "record/queries/backlog_order.h"
#include "record/database/live_select.h"
#include "record/row.h"
#include "record/database/sqlite_database.h"
#include "record/store_session.h"
#include "record/queries/work_queries.h"

#include <algorithm>

namespace quorl {

namespace {

struct ScopeSplit {
    std::vector<QUuid> app;
    std::vector<QUuid> feature;
};

ScopeSplit split(const std::vector<Scope> &scopes)
{
    ScopeSplit result;
    for (const Scope &scope : scopes)
        (scope.kind == ScopeKind::app ? result.app : result.feature).push_back(scope.id);
    return result;
}

bool shareAny(const std::vector<QUuid> &first, const std::vector<QUuid> &second)
{
    return std::any_of(first.begin(), first.end(),
                       [&](const QUuid &id) { return std::find(second.begin(), second.end(), id) != second.end(); });
}

bool isCandidate(const ScopeSplit &test, const ScopeSplit &touched)
{
    if (test.feature.empty())
        return shareAny(test.app, touched.app);
    if (!test.app.empty() && !touched.app.empty() && !shareAny(test.app, touched.app))
        return false;
    if (!touched.feature.empty())
        return shareAny(test.feature, touched.feature);
    return !touched.app.empty();
}

} // namespace

std::optional<Scope> scopeNamed(StoreSession &session, const std::string &name)
{
    return firstLive<Scope>(session, "name = ?", "created_at, id", {SQLValue(name)});
}

std::vector<ScopePath> pathsOfScope(StoreSession &session, const QUuid &scopeID)
{
    // The rows of one write share their time; the row order keeps the order
    // the patterns were given in.
    return selectLive<ScopePath>(session, "scope_id = ?", "created_at, rowid", {sqlUUID(scopeID)});
}

std::vector<Surface> surfacesOfScope(StoreSession &session, const QUuid &scopeID)
{
    return selectLive<Surface>(
        session, "id IN (SELECT surface_id FROM scope_surfaces WHERE scope_id = ? AND deleted_at IS NULL)",
        "name, rowid", {sqlUUID(scopeID)});
}

std::vector<Scope> scopesOfItem(StoreSession &session, const QUuid &itemID)
{
    return selectLive<Scope>(session,
                             "id IN (SELECT scope_id FROM item_scopes WHERE item_id = ? AND deleted_at IS NULL)",
                             "name, rowid", {sqlUUID(itemID)});
}

std::vector<Scope> scopesOfTest(StoreSession &session, const QUuid &testID)
{
    return selectLive<Scope>(session,
                             "id IN (SELECT scope_id FROM test_scopes WHERE test_id = ? AND deleted_at IS NULL)",
                             "name, rowid", {sqlUUID(testID)});
}

std::vector<ProjectTest> tests(StoreSession &session, TestStatus status)
{
    return selectLive<ProjectTest>(session, "status = ?", "name, rowid", {sql(status)});
}

std::vector<ProjectTest> testsOfScope(StoreSession &session, const QUuid &scopeID)
{
    return selectLive<ProjectTest>(session,
                                   "id IN (SELECT test_id FROM test_scopes WHERE scope_id = ? AND deleted_at IS NULL)",
                                   "name, rowid", {sqlUUID(scopeID)});
}

std::vector<ProjectTest> candidateTests(StoreSession &session, const std::vector<QUuid> &touching)
{
    std::vector<Scope> touchedScopes;
    for (const QUuid &id : touching)
        touchedScopes.push_back(session.require<Scope>(id));
    const ScopeSplit touched = split(touchedScopes);
    std::vector<ProjectTest> candidates;
    for (ProjectTest &test : tests(session, TestStatus::approved)) {
        if (isCandidate(split(scopesOfTest(session, test.id)), touched))
            candidates.push_back(std::move(test));
    }
    return candidates;
}

std::vector<StoryTest> storyTestsOfStory(StoreSession &session, const QUuid &storyID)
{
    return selectLive<StoryTest>(session, "item_id = ?", "created_at, id", {sqlUUID(storyID)});
}

std::vector<ProjectTest> selectedTestsOfStory(StoreSession &session, const QUuid &storyID)
{
    return selectLive<ProjectTest>(
        session, "id IN (SELECT test_id FROM story_tests WHERE item_id = ? AND selected = 1 AND deleted_at IS NULL)",
        "name, rowid", {sqlUUID(storyID)});
}

std::vector<Item> storiesSelectingTest(StoreSession &session, const QUuid &testID)
{
    return selectLive<Item>(
        session, "id IN (SELECT item_id FROM story_tests WHERE test_id = ? AND selected = 1 AND deleted_at IS NULL)",
        backlogOrder, {sqlUUID(testID)});
}

std::set<QUuid> testsSomeLinkSelects(StoreSession &session)
{
    std::set<QUuid> found;
    session.database().forEachRow(
        "SELECT DISTINCT test_id FROM story_tests WHERE deleted_at IS NULL AND selected = 1", {}, "story_tests",
        [&found](const Row &row) { found.insert(row.uuidAt(0)); });
    return found;
}

std::vector<GateRun> gateRunsFor(StoreSession &session, const QUuid &subjectID)
{
    return selectLive<GateRun>(session, "subject_id = ?", "started_at DESC, created_at DESC, rowid DESC",
                               {sqlUUID(subjectID)});
}

std::optional<GateRun> latestGateRun(StoreSession &session, GateKind kind, const QUuid &subjectID)
{
    auto runs = selectLive<GateRun>(session, "kind = ? AND subject_id = ?",
                                    "started_at DESC, created_at DESC, rowid DESC", {sql(kind), sqlUUID(subjectID)}, 1);
    if (runs.empty())
        return std::nullopt;
    return std::move(runs.front());
}

std::map<QUuid, GateRun> latestGateRunsOf(StoreSession &session, GateKind kind, const std::vector<QUuid> &subjectIDs)
{
    std::map<QUuid, GateRun> latest;
    if (subjectIDs.empty())
        return latest;
    auto [placeholders, values] = StoreSession::list(subjectIDs);
    values.insert(values.begin(), sql(kind));
    for (GateRun &run : selectLive<GateRun>(session, "kind = ? AND subject_id IN (" + placeholders + ")",
                                            "started_at DESC, created_at DESC, rowid DESC", std::move(values)))
        latest.try_emplace(run.subjectID, std::move(run));
    return latest;
}

std::vector<GateRun> runningGateRuns(StoreSession &session, GateKind kind, const QUuid &subjectID)
{
    return selectLive<GateRun>(session, "kind = ? AND subject_id = ? AND finished_at IS NULL", "created_at, id",
                               {sql(kind), sqlUUID(subjectID)});
}

std::map<QUuid, TestStanding> standing(StoreSession &session, GateKind kind, const QUuid &subjectID,
                                       const std::optional<Date> &since)
{
    // An aborted run proves nothing: it was cut short, or its tests ran on
    // files other than its commit's, so none of its results stand.
    const auto runs = selectLive<GateRun>(
        session, "kind = ? AND subject_id = ? AND finished_at IS NOT NULL AND result IS NOT ?",
        "started_at ASC, created_at ASC, rowid ASC", {sql(kind), sqlUUID(subjectID), sql(GateResult::aborted)});
    std::map<QUuid, TestStanding> result;
    for (const GateRun &run : runs) {
        if (since && run.startedAt < *since)
            continue;
        for (const GateRunTest &test : testsOfGateRun(session, run.id)) {
            if (test.result == TestResult::skipped)
                continue;
            result.insert_or_assign(test.testID, TestStanding{test.result, run.commitSHA});
        }
    }
    return result;
}

std::vector<GateRunTest> testsOfGateRun(StoreSession &session, const QUuid &gateRunID)
{
    return selectLive<GateRunTest>(session, "gate_run_id = ?", "created_at, id", {sqlUUID(gateRunID)});
}

std::vector<GateRunTest> runsOfTest(StoreSession &session, const QUuid &testID, std::int64_t limit)
{
    return selectLive<GateRunTest>(session, "test_id = ?", "created_at DESC, rowid DESC", {sqlUUID(testID)}, limit);
}

std::vector<Show> showsOfStory(StoreSession &session, const QUuid &storyID)
{
    return selectLive<Show>(session, "story_id = ?", "shown_at, created_at, rowid", {sqlUUID(storyID)});
}

std::map<QUuid, std::vector<Show>> showsOfStories(StoreSession &session, const std::vector<QUuid> &storyIDs)
{
    std::map<QUuid, std::vector<Show>> found;
    if (storyIDs.empty())
        return found;
    auto [placeholders, values] = StoreSession::list(storyIDs);
    for (Show &show : selectLive<Show>(session, "story_id IN (" + placeholders + ")", "shown_at, created_at, rowid",
                                       std::move(values)))
        found[show.storyID].push_back(std::move(show));
    return found;
}

std::set<QUuid> storiesInstalling(StoreSession &session, const std::vector<QUuid> &storyIDs)
{
    std::set<QUuid> found;
    if (storyIDs.empty())
        return found;
    auto [placeholders, values] = StoreSession::list(storyIDs);
    values.insert(values.begin(), sql(InstallResult::installing));
    session.database().forEachRow("SELECT DISTINCT story_id FROM shows WHERE deleted_at IS NULL AND install = ? AND "
                                  "story_id IN (" + placeholders + ")",
                                  values, "shows", [&found](const Row &row) { found.insert(row.uuid("story_id")); });
    return found;
}

std::optional<Show> latestShow(StoreSession &session, const QUuid &storyID, const std::optional<QUuid> &subtaskID)
{
    std::vector<Show> shows;
    const char *order = "shown_at DESC, created_at DESC, rowid DESC";
    if (subtaskID)
        shows = selectLive<Show>(session, "story_id = ? AND subtask_id = ?", order,
                                 {sqlUUID(storyID), sqlUUID(*subtaskID)}, 1);
    else
        shows = selectLive<Show>(session, "story_id = ? AND subtask_id IS NULL", order, {sqlUUID(storyID)}, 1);
    if (shows.empty())
        return std::nullopt;
    return std::move(shows.front());
}

std::vector<Show> showsOnSurface(StoreSession &session, const QUuid &surfaceID, std::int64_t limit)
{
    return selectLive<Show>(session, "surface_id = ?", "shown_at DESC, rowid DESC", {sqlUUID(surfaceID)}, limit);
}

std::vector<ShowTimes> showTimesOnSurface(StoreSession &session, const QUuid &surfaceID, std::int64_t limit)
{
    // The index of live shows by their surface and time gives the newest
    // first, ties by the newest row, with no sort.
    std::vector<ShowTimes> times;
    if (limit <= 0)
        return times;
    session.database().forEachRow("SELECT id, shown_at, verdict_at FROM shows WHERE deleted_at IS NULL "
                                  "AND surface_id = ? ORDER BY shown_at DESC, rowid DESC LIMIT ?",
                                  {sqlUUID(surfaceID), SQLValue(limit)}, "shows", [&times](const Row &row) {
                                      times.push_back({row.uuidAt(0), row.dateAt(1), row.optionalDateAt(2)});
                                  });
    return times;
}

std::vector<Surface> surfacesByName(StoreSession &session)
{
    return selectLive<Surface>(session, "1", "name, rowid");
}

std::vector<SurfaceLoad> surfaceLoads(StoreSession &session)
{
    const auto waiting = selectLive<Show>(session, "verdict IS NULL", "shown_at, created_at, rowid");
    std::vector<SurfaceLoad> loads;
    for (Surface &surface : surfacesByName(session))
        loads.emplace_back(std::move(surface), waiting);
    return loads;
}

namespace {

// The shows waiting on one surface, in the load's order: the stored times
// sort as the times they stand for, ties by creation and then row. The
// index of every live show leads with the surface and time too, and
// SQLite, knowing nothing of how few of them wait, would walk it.
const std::string waitingOnSurface = "FROM shows INDEXED BY shows_waiting WHERE verdict IS NULL "
                                     "AND deleted_at IS NULL AND surface_id = ? ORDER BY shown_at, created_at, rowid";

} // namespace

std::vector<WaitingShow> waitingShowsOnSurface(StoreSession &session, const QUuid &surfaceID)
{
    std::vector<WaitingShow> waiting;
    session.database().forEachRow("SELECT id, story_id " + waitingOnSurface, {sqlUUID(surfaceID)}, "shows",
                                  [&waiting](const Row &row) { waiting.push_back({row.uuidAt(0), row.uuidAt(1)}); });
    return waiting;
}

SurfaceLoad surfaceLoad(StoreSession &session, const QUuid &surfaceID)
{
    Surface surface = session.require<Surface>(surfaceID);
    const auto waiting = session.select<Show>("SELECT * " + waitingOnSurface, {sqlUUID(surfaceID)});
    return SurfaceLoad(std::move(surface), waiting);
}

} // namespace quorl
