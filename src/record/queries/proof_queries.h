#pragma once

#include "record/queries/surface_load.h"
#include "record/setup/project_test.h"
#include "record/setup/scope.h"
#include "record/setup/scope_path.h"
#include "record/setup/surface.h"
#include "record/types/gate_run.h"
#include "record/types/gate_run_test.h"
#include "record/types/item.h"
#include "record/types/show.h"
#include "record/types/story_test.h"

#include <QUuid>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorl {

class StoreSession;

// A test's latest result in a subject's finished gate runs that were not
// aborted, with the commit of the run that gave it.
struct TestStanding {
    TestResult result;
    std::string commit;

    friend bool operator==(const TestStanding &, const TestStanding &) = default;
};

// When a show was made and judged, all that replaying it through its
// surface's slots asks.
struct ShowTimes {
    QUuid id;
    Date shownAt;
    std::optional<Date> verdictAt;

    static ShowTimes of(const Show &show) { return {show.id, show.shownAt, show.verdictAt}; }
    friend bool operator==(const ShowTimes &, const ShowTimes &) = default;
};

// Which story a show waiting for its verdict is of: all that the row of it
// on its surface's tile asks.
struct WaitingShow {
    QUuid id;
    QUuid storyID;

    static WaitingShow of(const Show &show) { return {show.id, show.storyID}; }
    friend bool operator==(const WaitingShow &, const WaitingShow &) = default;
};

// Read queries over the proof records. They run on the store's executor and
// write nothing; the multi-statement ones see no write between their reads.

std::optional<Scope> scopeNamed(StoreSession &session, const std::string &name);
std::vector<ScopePath> pathsOfScope(StoreSession &session, const QUuid &scopeID);
std::vector<Surface> surfacesOfScope(StoreSession &session, const QUuid &scopeID);
std::vector<Scope> scopesOfItem(StoreSession &session, const QUuid &itemID);
std::vector<Scope> scopesOfTest(StoreSession &session, const QUuid &testID);
std::vector<ProjectTest> tests(StoreSession &session, TestStatus status);
std::vector<ProjectTest> testsOfScope(StoreSession &session, const QUuid &scopeID);
// The approved tests that concern a story touching the given scopes.
// Fails on a scope id that names no live scope.
std::vector<ProjectTest> candidateTests(StoreSession &session, const std::vector<QUuid> &touching);
std::vector<StoryTest> storyTestsOfStory(StoreSession &session, const QUuid &storyID);
std::vector<ProjectTest> selectedTestsOfStory(StoreSession &session, const QUuid &storyID);
std::vector<Item> storiesSelectingTest(StoreSession &session, const QUuid &testID);
// The tests a live link of some story selects, whatever the story: the
// ids alone, read in one statement rather than every link whole.
std::set<QUuid> testsSomeLinkSelects(StoreSession &session);

std::vector<GateRun> gateRunsFor(StoreSession &session, const QUuid &subjectID);
std::optional<GateRun> latestGateRun(StoreSession &session, GateKind kind, const QUuid &subjectID);
// The latest run of each subject that has one, in one statement.
std::map<QUuid, GateRun> latestGateRunsOf(StoreSession &session, GateKind kind, const std::vector<QUuid> &subjectIDs);
std::vector<GateRun> runningGateRuns(StoreSession &session, GateKind kind, const QUuid &subjectID);
std::map<QUuid, TestStanding> standing(StoreSession &session, GateKind kind, const QUuid &subjectID,
                                       const std::optional<Date> &since = std::nullopt);
std::vector<GateRunTest> testsOfGateRun(StoreSession &session, const QUuid &gateRunID);
std::vector<GateRunTest> runsOfTest(StoreSession &session, const QUuid &testID, std::int64_t limit);

std::vector<Show> showsOfStory(StoreSession &session, const QUuid &storyID);
// The same for several stories in one statement; a story without shows is
// left out.
std::map<QUuid, std::vector<Show>> showsOfStories(StoreSession &session, const std::vector<QUuid> &storyIDs);
// Of the stories, those with a live show whose build is being installed.
std::set<QUuid> storiesInstalling(StoreSession &session, const std::vector<QUuid> &storyIDs);
// The newest show of the whole story when no subtask is given, else of that
// subtask.
std::optional<Show> latestShow(StoreSession &session, const QUuid &storyID, const std::optional<QUuid> &subtaskID);
std::vector<Show> showsOnSurface(StoreSession &session, const QUuid &surfaceID, std::int64_t limit);
// The times of the same shows, in the same order, read as three columns
// rather than each show whole.
std::vector<ShowTimes> showTimesOnSurface(StoreSession &session, const QUuid &surfaceID, std::int64_t limit);
// The live surfaces by name, then as stored.
std::vector<Surface> surfacesByName(StoreSession &session);
std::vector<SurfaceLoad> surfaceLoads(StoreSession &session);
// The shows waiting on the surface in the order its load keeps them, the
// first `SurfaceLoad::held` of them in its slots: read as two columns
// through the index of waiting shows, rather than every waiting show of
// the record whole.
std::vector<WaitingShow> waitingShowsOnSurface(StoreSession &session, const QUuid &surfaceID);
SurfaceLoad surfaceLoad(StoreSession &session, const QUuid &surfaceID);

} // namespace quorl
