#include "lifecycle/models/tests_snapshot.h"

#include "core/text/name_order.h"
#include "lifecycle/engine/snapshot/record_read_beside.h"
#include "lifecycle/models/lifecycle_clock.h"
#include "lifecycle/models/test_runs.h"
#include "record/project_store.h"
#include "record/queries/proof_queries.h"
#include "record/setup/project_test.h"
#include "record/setup/scope.h"
#include "record/setup/scope_path.h"
#include "record/store_session.h"

#include <QString>

#include <algorithm>
#include <memory>
#include <set>

namespace quorl {

namespace {

// Of the running gate runs that cover the test, the earliest started; on a
// tie the first created.
const GateRun *coveringGate(const std::vector<TestRuns::Running> &running, const QUuid &test)
{
    const GateRun *earliest = nullptr;
    for (const TestRuns::Running &entry : running)
        if (entry.tests.contains(test) && (!earliest || entry.gate.startedAt < earliest->startedAt))
            earliest = &entry.gate;
    return earliest;
}

// The test's line in the gate run, when the run left one.
std::optional<GateRunTest> lineIn(const std::vector<TestRuns::Run> &runs, const GateRun &gate)
{
    const auto found =
        std::find_if(runs.begin(), runs.end(), [&gate](const TestRuns::Run &run) { return run.gate.id == gate.id; });
    return found == runs.end() ? std::nullopt : std::optional<GateRunTest>(found->line);
}

TestRow rowOf(StoreSession &session, const ProjectTest &test, const std::vector<TestRuns::Running> &running,
              const std::vector<TestRuns::CutShort> &cutShort, std::map<QUuid, std::vector<LeanStory>> &storiesOfTest,
              Date now)
{
    TestRow row;
    row.id = test.id;
    row.name = test.name;
    row.kind = test.kind;
    row.discovered = test.status == TestStatus::discovered;
    const Date since = now - std::chrono::seconds(TestRuns::recentSeconds);
    const std::vector<TestRuns::Run> runs = TestRuns::runs(session, test.id, since);
    row.medianSeconds = TestRuns::median(runs);
    if (!row.medianSeconds && test.expectedMs)
        row.medianSeconds = static_cast<double>(*test.expectedMs) / 1000.0;
    if (row.medianSeconds)
        row.median = LifecycleClock::run(*row.medianSeconds);
    if (const GateRun *gate = coveringGate(running, test.id))
        row.running = LifecycleClock::span(LifecycleClock::seconds(gate->startedAt, now), true);
    const auto counted = std::find_if(runs.begin(), runs.end(), [](const TestRuns::Run &run) {
        return run.line.result != TestResult::skipped;
    });
    if (counted != runs.end())
        row.last = TestRow::LastRun{testRunOutcome(counted->gate, counted->line),
                                    LifecycleClock::when(counted->gate.startedAt, now), std::nullopt};
    const auto stopped = std::find_if(cutShort.begin(), cutShort.end(), [&test](const TestRuns::CutShort &gate) {
        return gate.tests.contains(test.id);
    });
    if (stopped != cutShort.end() && (counted == runs.end() || stopped->gate.startedAt > counted->gate.startedAt))
        row.last = TestRow::LastRun{testRunOutcome(stopped->gate, lineIn(runs, stopped->gate)),
                                    LifecycleClock::when(stopped->gate.startedAt, now), stopped->warning};
    for (const Scope &scope : scopesOfTest(session, test.id))
        (scope.kind == ScopeKind::app ? row.apps : row.features).push_back(scope.name);
    if (!row.discovered)
        row.stories = std::move(storiesOfTest[test.id]);
    return row;
}

std::string noteOf(std::int64_t approved, double fullSet)
{
    std::string note = std::to_string(approved) + " test" + (approved == 1 ? "" : "s");
    if (fullSet > 0)
        note += " \u00b7 full set " + LifecycleClock::run(fullSet);
    return note;
}

TestsSnapshot readSnapshot(StoreSession &session, RecordReadBeside *beside, Date now)
{
    TestsSnapshot snapshot;
    const std::vector<TestRuns::Running> running = TestRuns::running(session);
    const std::vector<TestRuns::CutShort> cutShort =
        TestRuns::cutShort(session, now - std::chrono::seconds(TestRuns::recentSeconds));
    const std::vector<ProjectTest> tests = session.list<ProjectTest>();
    std::vector<QUuid> approved;
    for (const ProjectTest &test : tests)
        if (test.status == TestStatus::approved)
            approved.push_back(test.id);
    // The list draws a test's first story and names the others.
    TestRuns::Selections selections(session, now, TestRuns::Selections::Asking::everyTest, beside);
    std::map<QUuid, std::vector<LeanStory>> storiesOfTest = selections.firstOfEach(approved);
    std::vector<TestRow> discovered;
    double fullSet = 0;
    for (const ProjectTest &test : tests) {
        if (test.status == TestStatus::retired)
            continue;
        TestRow row = rowOf(session, test, running, cutShort, storiesOfTest, now);
        if (row.discovered) {
            discovered.push_back(std::move(row));
            continue;
        }
        fullSet += row.medianSeconds.value_or(0);
        snapshot.rows.push_back(std::move(row));
    }
    snapshot.approved = static_cast<std::int64_t>(snapshot.rows.size());
    snapshot.note = noteOf(snapshot.approved, fullSet);
    std::move(discovered.begin(), discovered.end(), std::back_inserter(snapshot.rows));

    std::set<std::string> kinds;
    for (const TestRow &row : snapshot.rows)
        kinds.insert(row.kind);
    snapshot.kinds.assign(kinds.begin(), kinds.end());

    std::vector<Scope> scopes = session.list<Scope>();
    std::stable_sort(scopes.begin(), scopes.end(), [](const Scope &a, const Scope &b) {
        return namesInOrder(QString::fromStdString(a.name), QString::fromStdString(b.name));
    });
    for (const Scope &scope : scopes) {
        std::vector<std::string> &patterns = snapshot.paths[scope.name];
        for (const ScopePath &path : pathsOfScope(session, scope.id))
            patterns.push_back(path.pattern);
        (scope.kind == ScopeKind::app ? snapshot.apps : snapshot.features).push_back(ScopeChoice::of(scope));
    }
    return snapshot;
}

} // namespace

QCoro::Task<TestsSnapshot> TestsSnapshot::load(std::shared_ptr<ProjectStore> store, Date now)
{
    // Thousands of small statements, each of which would otherwise take and
    // drop the file's lock of its own, in one read of one state; a
    // connection beside the session's, reading the same state, walks the
    // tests' links while the session reads their stories.
    auto reading = store->perform([now](StoreSession &session) {
        if (const std::unique_ptr<RecordReadBeside> beside = RecordReadBeside::open(session))
            return readSnapshot(session, beside.get(), now);
        return session.reading([&session, now] { return readSnapshot(session, nullptr, now); });
    });
    co_return co_await std::move(reading);
}

} // namespace quorl
