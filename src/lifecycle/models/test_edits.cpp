#include "lifecycle/models/test_edits.h"

#include "conversations/lifecycle/lifecycle_acting.h"
#include "lifecycle/models/lifecycle_clock.h"
#include "record/operations/test_scope_operations.h"
#include "record/project_store.h"
#include "record/queries/proof_queries.h"
#include "record/setup/project_test.h"
#include "record/types/gate_run.h"
#include "record/vocabulary/run_words.h"

#include <algorithm>

namespace quorl {

namespace {

// A finished run's outcome for the test, the word first since the popout
// colours the text by it: the word the test's runs and row give the run.
std::string went(const GateRun &run, const std::optional<GateRunTest> &line, Date finishedAt)
{
    // A run that ended before it began (the clock was set back while it
    // ran) has no length to show: it reads as none rather than a negative.
    const double seconds = std::chrono::duration<double>(finishedAt - run.startedAt).count();
    return std::string(outcomeWord(testRunOutcome(run, line))) + " " + LifecycleClock::run(std::max(seconds, 0.0));
}

// A stopped run shows only "stopped" and its length; the warnings are the
// one place where the engine said why (uncommitted edits, a moved head).
std::optional<std::string> stoppedBecause(const GateEnd &end)
{
    if ((end.result && *end.result != GateResult::aborted) || end.warnings.empty())
        return std::nullopt;
    std::string because;
    for (const std::string &warning : end.warnings)
        because += (because.empty() ? "" : " ") + warning;
    return because;
}

struct LatestRun {
    std::optional<GateRun> run;
    std::optional<GateRunTest> line;
};

QCoro::Task<TestRunWords> outcome(std::shared_ptr<ProjectStore> store, GateKind kind, QUuid subject, QUuid test,
                                  std::string unfinished, GateEnd end)
{
    auto reading = store->perform([kind, subject, test](StoreSession &session) {
        LatestRun latest{latestGateRun(session, kind, subject), std::nullopt};
        if (latest.run)
            for (GateRunTest &line : testsOfGateRun(session, latest.run->id))
                if (line.testID == test)
                    latest.line = std::move(line);
        return latest;
    });
    const LatestRun latest = co_await std::move(reading);
    TestRunWords words{std::move(unfinished), stoppedBecause(end)};
    if (latest.run && latest.run->finishedAt)
        words.outcome = went(*latest.run, latest.line, *latest.run->finishedAt);
    co_return words;
}

} // namespace

QCoro::Task<void> TestEdits::save(ProjectTest test, std::vector<QUuid> scopes, std::shared_ptr<ProjectStore> store)
{
    auto saving = store->transaction([test, scopes](StoreSession &session) {
        session.updateRow(test);
        if (test.status == TestStatus::approved)
            approveTest(session, test.id, test.proves.value_or(std::string()), scopes, std::nullopt, std::nullopt);
        else
            setScopesOfTest(session, test.id, scopes);
    });
    co_await std::move(saving);
}

QCoro::Task<void> TestEdits::setScopes(QUuid test, std::vector<QUuid> scopes, std::shared_ptr<ProjectStore> store)
{
    auto setting = store->transaction(
        [test, scopes](StoreSession &session) { setScopesOfTest(session, test, scopes); });
    co_await std::move(setting);
}

QCoro::Task<TestRunWords> TestEdits::runNow(ProjectTest test, std::shared_ptr<LifecycleActing> actions,
                                            std::shared_ptr<ProjectStore> store)
{
    auto running = actions->runTest(test.id);
    GateEnd end = co_await std::move(running);
    auto reading = outcome(std::move(store), GateKind::test, test.id, test.id, "ran", std::move(end));
    co_return co_await std::move(reading);
}

QCoro::Task<TestRunWords> TestEdits::runStoryGate(QUuid story, QUuid test, std::shared_ptr<LifecycleActing> actions,
                                                  std::shared_ptr<ProjectStore> store)
{
    auto running = actions->runStoryGate(story);
    GateEnd end = co_await std::move(running);
    auto reading = outcome(std::move(store), GateKind::story, story, test, "story gate ran", std::move(end));
    co_return co_await std::move(reading);
}

} // namespace quorl
