#include "lifecycle/views/test_detail.h"

#include "core/quorl_error.h"
#include "core/text/joined_text.h"
#include "lifecycle/models/lifecycle_clock.h"
#include "lifecycle/models/test_run_log.h"
#include "lifecycle/models/test_runs.h"
#include "record/project_store.h"
#include "record/queries/proof_queries.h"
#include "record/setup/scope.h"
#include "record/types/story_test.h"
#include "record/vocabulary/run_words.h"

#include <QString>

#include <algorithm>

namespace quorl {

namespace {

constexpr const char *detailDot = " \u00b7 ";

std::string namesOfKind(const std::vector<Scope> &scopes, ScopeKind kind)
{
    std::vector<std::string> names;
    for (const Scope &scope : scopes)
        if (scope.kind == kind)
            names.push_back(scope.name);
    return joinedText(names, detailDot);
}

LifecycleFact detailFact(std::string label, std::string text, bool muted = false)
{
    LifecycleFact made;
    made.label = std::move(label);
    made.text = std::move(text);
    made.muted = muted;
    return made;
}

// The facts both kinds of test begin with; a discovered test's scopes are
// the agent's guess.
void commonFacts(const ProjectTest &test, const std::vector<Scope> &scopes, bool guessed,
                 std::vector<LifecycleFact> &facts)
{
    LifecycleFact command = detailFact("Command", test.command);
    command.mono = true;
    facts.push_back(std::move(command));
    const std::string proves = test.proves.value_or(std::string());
    facts.push_back(detailFact("Proves", proves, proves.empty()));
    for (const auto &[label, kind] : {std::pair{"Apps", ScopeKind::app}, std::pair{"Features", ScopeKind::feature}}) {
        LifecycleFact names = detailFact(label, namesOfKind(scopes, kind));
        names.muted = names.text.empty();
        if (guessed && !names.muted)
            names.note = "\u00b7 a guess";
        facts.push_back(std::move(names));
    }
}

bool selectedByAStory(StoreSession &session, const QUuid &test)
{
    const std::vector<StoryTest> links = session.list<StoryTest>();
    return std::any_of(links.begin(), links.end(),
                       [&](const StoryTest &link) { return link.testID == test && link.selected; });
}

std::string lastFailure(const std::vector<TestRuns::Run> &runs, Date now)
{
    for (const TestRuns::Run &run : runs) {
        const bool flaky = run.line.result == TestResult::passed && run.line.reran;
        if (run.line.result == TestResult::failed || flaky)
            return LifecycleClock::when(run.gate.startedAt, now) + (flaky ? " \u00b7 flaky" : "");
    }
    return "Never";
}

void knownFacts(StoreSession &session, const ProjectTest &test, const std::vector<TestRuns::Run> &all,
                const std::vector<TestRuns::Run> &recent, Date now, std::vector<LifecycleFact> &facts)
{
    facts.push_back(detailFact("Gates", selectedByAStory(session, test.id) ? "Story \u00b7 Phase \u00b7 Release" : "Release"));
    facts.push_back(detailFact("Runs in", test.cwd && !test.cwd->empty() ? *test.cwd : std::string("The worktree")));
    facts.push_back(test.atOnce ? detailFact("At once", std::to_string(*test.atOnce)) : detailFact("At once", "No limit", true));
    std::optional<double> median = TestRuns::median(recent);
    if (!median && test.expectedMs)
        median = static_cast<double>(*test.expectedMs) / 1000.0;
    facts.push_back(median ? detailFact("Median", LifecycleClock::run(*median)) : detailFact("Median", "", true));
    facts.push_back(detailFact("Runs", std::to_string(recent.size()) + " in 30 days"));
    facts.push_back(detailFact("Last failure", lastFailure(all, now)));
}

LifecycleRunLine::Tone runTone(TestRunOutcome outcome)
{
    switch (outcome) {
    case TestRunOutcome::running:
        return LifecycleRunLine::Tone::blue;
    case TestRunOutcome::passed:
        return LifecycleRunLine::Tone::good;
    case TestRunOutcome::failed:
        return LifecycleRunLine::Tone::bad;
    case TestRunOutcome::skipped:
        return LifecycleRunLine::Tone::plain;
    case TestRunOutcome::flaky:
    case TestRunOutcome::stopped:
        break;
    }
    return LifecycleRunLine::Tone::warn;
}

// The record keeps a run's result only: its log and, for a failure, that
// log's last lines are read from the files the gate left, here on the
// store's worker rather than on the main thread.
void addLog(LifecycleRunLine &line, const TestRuns::Run &run, const std::string &testName)
{
    if (!run.gate.logPath || run.line.result == TestResult::skipped)
        return;
    line.log = TestRunLog::find(*run.gate.logPath, testName);
    if (line.log && run.line.result == TestResult::failed)
        line.output = TestRunLog::lastLines(*line.log);
}

std::vector<LifecycleRunLine> testRunLines(StoreSession &session, const ProjectTest &tested,
                                       const std::vector<TestRuns::Run> &recent, Date since, Date now)
{
    const QUuid &test = tested.id;
    std::vector<LifecycleRunLine> lines;
    for (const TestRuns::Running &entry : TestRuns::running(session)) {
        if (!entry.tests.contains(test))
            continue;
        lines.push_back({entry.gate.id, LifecycleClock::when(entry.gate.startedAt, now),
                         TestRuns::subject(session, entry.gate), TestRuns::trigger(entry.gate),
                         LifecycleClock::span(LifecycleClock::seconds(entry.gate.startedAt, now), true),
                         std::string(outcomeWord(TestRunOutcome::running)), runTone(TestRunOutcome::running), {},
                         std::nullopt});
    }
    // The ended runs, newest first: a run cut short by a stop of Quorl may
    // have left no result of the test, and is listed with its warning.
    const std::vector<TestRuns::CutShort> cutShort = TestRuns::cutShort(session, since);
    std::vector<std::pair<Date, LifecycleRunLine>> ended;
    for (const TestRuns::Run &run : recent) {
        const TestRunOutcome outcome = testRunOutcome(run.gate, run.line);
        LifecycleRunLine line{run.line.id, LifecycleClock::when(run.gate.startedAt, now),
                              TestRuns::subject(session, run.gate), TestRuns::trigger(run.gate),
                              run.line.durationMs ? LifecycleClock::run(static_cast<double>(*run.line.durationMs) / 1000.0)
                                                  : std::string("\u2014"),
                              std::string(outcomeWord(outcome)), runTone(outcome), {}, std::nullopt};
        addLog(line, run, tested.name);
        // A test its run skipped, as one over uncommitted edits skips it,
        // has no output: the run's warning is all that says why.
        const auto warned = std::find_if(cutShort.begin(), cutShort.end(),
                                         [&run](const TestRuns::CutShort &gate) { return gate.gate.id == run.gate.id; });
        if (run.line.result == TestResult::skipped && warned != cutShort.end())
            line.output = warned->warning;
        ended.emplace_back(run.gate.startedAt, std::move(line));
    }
    for (const TestRuns::CutShort &gate : cutShort) {
        const bool listed = std::any_of(recent.begin(), recent.end(),
                                        [&gate](const TestRuns::Run &run) { return run.gate.id == gate.gate.id; });
        if (listed || !gate.tests.contains(test))
            continue;
        const TestRunOutcome outcome = testRunOutcome(gate.gate, std::nullopt);
        ended.emplace_back(gate.gate.startedAt,
                           LifecycleRunLine{gate.gate.id, LifecycleClock::when(gate.gate.startedAt, now),
                                            TestRuns::subject(session, gate.gate), TestRuns::trigger(gate.gate),
                                            "\u2014", std::string(outcomeWord(outcome)), runTone(outcome), gate.warning,
                                            std::nullopt});
    }
    std::stable_sort(ended.begin(), ended.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    for (auto &[started, line] : ended)
        lines.push_back(std::move(line));
    return lines;
}

TestDetail readDetail(StoreSession &session, const QUuid &id, Date now)
{
    std::optional<ProjectTest> test = session.fetch<ProjectTest>(id);
    if (!test)
        throw QuorlError("This test is no longer in the record.");
    const std::vector<Scope> scopes = scopesOfTest(session, id);
    const std::vector<TestRuns::Run> all = TestRuns::runs(session, id, std::nullopt);
    const Date since = now - std::chrono::seconds(TestRuns::recentSeconds);
    std::vector<TestRuns::Run> recent;
    std::copy_if(all.begin(), all.end(), std::back_inserter(recent),
                 [&](const TestRuns::Run &run) { return run.gate.startedAt >= since; });

    TestDetail detail{*test, {}, {}, {}, {}, {}};
    const bool discovered = test->status == TestStatus::discovered;
    commonFacts(*test, scopes, discovered, detail.facts);
    if (discovered) {
        detail.facts.push_back(detailFact("Gates", "", true));
        detail.facts.push_back(detailFact("Added", test->addedBy.value_or("The project manager") + detailDot
                                                 + LifecycleClock::format(test->createdAt, QStringLiteral("d MMM"))));
        detail.facts.push_back(detailFact("Runs", std::to_string(recent.size())));
    } else {
        knownFacts(session, *test, all, recent, now, detail.facts);
    }
    detail.runs = testRunLines(session, *test, recent, since, now);
    if (test->status == TestStatus::approved)
        detail.selectedBy = TestRuns::selecting(session, id, now);
    for (const Scope &scope : scopes)
        detail.scopes.push_back(scope.id);
    detail.allScopes = ScopeChoice::byName(session.list<Scope>());
    return detail;
}

} // namespace

QCoro::Task<TestDetail> TestDetail::load(QUuid test, std::shared_ptr<ProjectStore> store, Date now)
{
    auto reading = store->perform([test, now](StoreSession &session) { return readDetail(session, test, now); });
    co_return co_await std::move(reading);
}

} // namespace quorl
