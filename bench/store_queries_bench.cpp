#include "bench_scale.h"
#include "record/database/migration_runner.h"
#include "record/database/schema.h"
#include "record/database/sqlite_database.h"
#include "record/queries/history_queries.h"
#include "record/queries/proof_queries.h"
#include "record/queries/stage_completion.h"
#include "record/queries/work_queries.h"
#include "record/setup/environment.h"
#include "record/setup/project_test.h"
#include "record/setup/scope.h"
#include "record/setup/surface.h"
#include "record/setup/test_scope.h"
#include "record/store_session.h"
#include "record/types/epic.h"
#include "record/types/event.h"
#include "record/types/gate_run.h"
#include "record/types/gate_run_test.h"
#include "record/types/item.h"
#include "record/types/item_scope.h"
#include "record/types/phase.h"
#include "record/types/role_conversation.h"
#include "record/types/show.h"
#include "record/types/story_test.h"
#include "record/types/subtask.h"
#include "resident_memory.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace quorl {
namespace {

// A record of the size of a long-lived project: 200 epics of 10 stories
// each, 10,000 events and 5,000 per-test gate results (times the scale).
struct LargeRecord {
    LargeRecord()
    {
        // Read as the store's own connection reads it.
        database = std::make_unique<SQLiteDatabase>(directory.filePath(QStringLiteral("record.sqlite")).toStdString(),
                                                    nullptr, PageReads::throughMapping);
        runMigrations(*database, Schema::migrations(), Schema::rebuildsReferencedTables);
        session = std::make_unique<StoreSession>(*database, SystemClock::shared());
        session->transaction([this] { fill(); });
    }

    void fill()
    {
        StoreSession &s = *session;
        const RoleConversation developer = s.insertRow(RoleConversation(
            ConversationRole::developer, std::nullopt, std::nullopt, Provider::claude, std::nullopt, s.now()));
        surface = s.insertRow(Surface("Browser", SurfaceKind::browser, "http://localhost", 2, std::nullopt,
                                      std::nullopt, false, std::nullopt, std::nullopt))
                      .id;
        for (int i = 0; i < 20; ++i) {
            const Scope scope
                = s.insertRow(Scope("scope " + std::to_string(i), i % 4 ? ScopeKind::feature : ScopeKind::app));
            scopes.push_back(scope.id);
        }
        for (int i = 0; i < 50; ++i) {
            const ProjectTest test = s.insertRow(ProjectTest(
                "test " + std::to_string(i), "unit", "run " + std::to_string(i), "it works", TestStatus::approved,
                std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt));
            tests.push_back(test.id);
            s.insertRow(TestScope(test.id, scopes[i % scopes.size()]));
            s.insertRow(TestScope(test.id, scopes[(i * 7 + 3) % scopes.size()]));
        }
        for (int e = 0; e < bench::scaled(200); ++e) {
            const bool started = e % 2 == 0;
            Epic epic(std::nullopt, "epic " + std::to_string(e), "", "", std::string("hash"),
                      started ? std::optional(s.now()) : std::nullopt, started ? std::optional(s.now()) : std::nullopt,
                      std::nullopt, started ? std::optional<std::int64_t>(e) : std::nullopt, std::nullopt, std::nullopt,
                      std::nullopt, std::nullopt, false, false, false);
            epic = s.insertRow(epic);
            epics.push_back(epic.id);
            std::vector<QUuid> phaseIDs;
            for (int p = 0; p < 2; ++p)
                phaseIDs.push_back(s.insertRow(Phase(epic.id, p + 1, "phase", "proves")).id);
            phases.push_back(phaseIDs.front());
            for (int k = 0; k < 10; ++k)
                addStory(epic.id, phaseIDs[k % 2], k, developer.id);
        }
    }

    void addStory(const QUuid &epicID, const QUuid &phaseID, int order, const QUuid &developer)
    {
        StoreSession &s = *session;
        const std::size_t n = stories.size();
        const Item story = s.insertRow(Item("story " + std::to_string(n), "", ItemPriority(n % 4), std::int64_t(n % 17),
                                            ItemSourceKind::person, 1, std::nullopt, std::nullopt, Resolution::story,
                                            s.now(), std::nullopt, epicID, phaseID, order, std::nullopt, std::nullopt,
                                            false, PrototypeWish::optional));
        stories.push_back(story.id);
        s.insertRow(StageCompletion(Stage::story(StoryStage::draft), story.id, s.now(), Party::person()));
        s.insertRow(ItemScope(story.id, scopes[n % scopes.size()]));
        s.insertRow(StoryTest(story.id, tests[n % tests.size()], true, std::nullopt));
        const Subtask subtask = s.insertRow(Subtask(story.id, 0, "part", std::nullopt, "judge", "not", false));
        // As in a project under way, most shows have their verdict.
        const bool waiting = n % 10 == 0;
        s.insertRow(Show(story.id, subtask.id, surface, developer, "abc", "look", std::nullopt, s.now(),
                         waiting ? std::nullopt : std::optional(ShowVerdict::approved),
                         waiting ? std::nullopt : std::optional(s.now())));
        for (int i = 0; i < 5; ++i)
            s.insertRow(Event(s.now(), EventKind::verdict, EventSubjectKind::story, story.id, std::nullopt,
                              std::nullopt, "event " + std::to_string(i)));
        if (n % 4 == 0) {
            const GateRun run = s.insertRow(
                GateRun(GateKind::story, story.id, "abc", GateRequester::quorl, s.now(), s.now(), GateResult::green));
            for (int i = 0; i < 10; ++i)
                s.insertRow(GateRunTest(run.id, tests[(n + i) % tests.size()], TestResult::passed, 12, false));
        }
    }

    QTemporaryDir directory;
    std::unique_ptr<SQLiteDatabase> database;
    std::unique_ptr<StoreSession> session;
    QUuid surface;
    std::vector<QUuid> scopes;
    std::vector<QUuid> tests;
    std::vector<QUuid> epics;
    std::vector<QUuid> phases;
    std::vector<QUuid> stories;
};

using Query = std::function<std::int64_t(StoreSession &, const LargeRecord &, std::size_t)>;

// Each query is timed against the one record, built before any timing starts
// so that neither the clock nor a profiler sees it being filled.
void registerQuery(LargeRecord &large, const char *name, Query query)
{
    benchmark::RegisterBenchmark(name, [&large, query = std::move(query)](benchmark::State &state) {
        std::size_t turn = 0;
        for (auto _ : state)
            benchmark::DoNotOptimize(query(*large.session, large, turn++));
    })->Unit(benchmark::kMicrosecond);
}

#define QUERY_BENCHMARK(name, expression)                                                                              \
    registerQuery(large, #name, [](StoreSession &s, const LargeRecord &r, std::size_t i) -> std::int64_t {            \
        (void)r;                                                                                                       \
        (void)i;                                                                                                       \
        return std::int64_t(expression);                                                                               \
    })

void registerQueries(LargeRecord &large)
{
    QUERY_BENCHMARK(StoriesOfEpic, storiesOfEpic(s, r.epics[i % r.epics.size()]).size());
    QUERY_BENCHMARK(StoriesOfPhase, storiesOfPhase(s, r.phases[i % r.phases.size()]).size());
    QUERY_BENCHMARK(ItemsOfEpic, items(s, ResolutionFilter::any(), r.epics[i % r.epics.size()]).size());
    QUERY_BENCHMARK(ItemsUnresolved, items(s, ResolutionFilter::unresolved()).size());
    QUERY_BENCHMARK(ItemsAll, items(s, ResolutionFilter::any()).size());
    QUERY_BENCHMARK(Proposals, proposals(s).size());
    QUERY_BENCHMARK(QueuedEpics, queuedEpics(s).size());
    QUERY_BENCHMARK(PhasesOfEpic, phasesOfEpic(s, r.epics[i % r.epics.size()]).size());
    QUERY_BENCHMARK(SubtasksOfStory, subtasksOfStory(s, r.stories[i % r.stories.size()]).size());
    QUERY_BENCHMARK(PrototypesOfItem, prototypesOfItem(s, r.stories[i % r.stories.size()], true).size());
    QUERY_BENCHMARK(FindingsOfItem, findingsOfItem(s, r.stories[i % r.stories.size()]).size());
    QUERY_BENCHMARK(OutcomeStoriesOf, outcomeStoriesOf(s, r.stories[i % r.stories.size()]).size());
    QUERY_BENCHMARK(CompletionsOf, completionsOf(s, StageSubject::story(r.stories[i % r.stories.size()]), false).size());
    QUERY_BENCHMARK(LiveEnvironments, liveEnvironments(s).size());
    QUERY_BENCHMARK(LowestFreeEnvironmentIndex, lowestFreeEnvironmentIndex(s));

    QUERY_BENCHMARK(ScopeNamed, scopeNamed(s, "scope 7").has_value());
    QUERY_BENCHMARK(PathsOfScope, pathsOfScope(s, r.scopes[i % r.scopes.size()]).size());
    QUERY_BENCHMARK(SurfacesOfScope, surfacesOfScope(s, r.scopes[i % r.scopes.size()]).size());
    QUERY_BENCHMARK(ScopesOfItem, scopesOfItem(s, r.stories[i % r.stories.size()]).size());
    QUERY_BENCHMARK(ScopesOfTest, scopesOfTest(s, r.tests[i % r.tests.size()]).size());
    QUERY_BENCHMARK(TestsApproved, tests(s, TestStatus::approved).size());
    QUERY_BENCHMARK(TestsOfScope, testsOfScope(s, r.scopes[i % r.scopes.size()]).size());
    QUERY_BENCHMARK(CandidateTests,
                    candidateTests(s, {r.scopes[i % r.scopes.size()], r.scopes[(i + 1) % r.scopes.size()]}).size());
    QUERY_BENCHMARK(StoryTestsOfStory, storyTestsOfStory(s, r.stories[i % r.stories.size()]).size());
    QUERY_BENCHMARK(SelectedTestsOfStory, selectedTestsOfStory(s, r.stories[i % r.stories.size()]).size());
    QUERY_BENCHMARK(StoriesSelectingTest, storiesSelectingTest(s, r.tests[i % r.tests.size()]).size());
    QUERY_BENCHMARK(GateRunsFor, gateRunsFor(s, r.stories[i % r.stories.size()]).size());
    QUERY_BENCHMARK(LatestGateRun, latestGateRun(s, GateKind::story, r.stories[i % r.stories.size()]).has_value());
    QUERY_BENCHMARK(RunningGateRuns, runningGateRuns(s, GateKind::story, r.stories[i % r.stories.size()]).size());
    QUERY_BENCHMARK(Standing, standing(s, GateKind::story, r.stories[(i * 4) % r.stories.size()]).size());
    QUERY_BENCHMARK(RunsOfTest, runsOfTest(s, r.tests[i % r.tests.size()], 20).size());
    QUERY_BENCHMARK(ShowsOfStory, showsOfStory(s, r.stories[i % r.stories.size()]).size());
    QUERY_BENCHMARK(LatestShow, latestShow(s, r.stories[i % r.stories.size()], std::nullopt).has_value());
    QUERY_BENCHMARK(ShowsOnSurface, showsOnSurface(s, r.surface, 20).size());
    QUERY_BENCHMARK(SurfaceLoads, surfaceLoads(s).size());
    QUERY_BENCHMARK(SurfaceLoadOne, surfaceLoad(s, r.surface).queued.size());
    QUERY_BENCHMARK(EventsForStory, eventsFor(s, r.stories[i % r.stories.size()]).size());
}

} // namespace
} // namespace quorl

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    quorl::LargeRecord large;
    quorl::registerQueries(large);
    quorl::bench::runBenchmarks();
    benchmark::Shutdown();
    return 0;
}
