#include "lifecycle/engine/gates/gate_plan.h"

#include "core/quorl_error.h"
#include "lifecycle/engine/gates/gate_report.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "record/vocabulary/quoted_name.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/phase.h"
#include "record/queries/proof_queries.h"
#include "record/releases/release.h"
#include "record/sql_value.h"
#include "record/queries/work_queries.h"

#include <algorithm>

namespace quorl {

namespace {

// The tests the items select, each once at its first selection, item by
// item in the given order.
std::vector<ProjectTest> selectionUnion(StoreSession &session, const std::vector<Item> &items)
{
    std::vector<ProjectTest> gathered;
    for (const Item &item : items)
        for (ProjectTest &test : selectedTestsOfStory(session, item.id))
            if (std::none_of(gathered.begin(), gathered.end(),
                             [&](const ProjectTest &known) { return known.id == test.id; }))
                gathered.push_back(std::move(test));
    return gathered;
}

// The approved ones by name; tests of one name keep their union order.
std::vector<ProjectTest> approvedByName(const std::vector<ProjectTest> &tests)
{
    std::vector<ProjectTest> approved;
    std::copy_if(tests.begin(), tests.end(), std::back_inserter(approved),
                 [](const ProjectTest &test) { return test.status == TestStatus::approved; });
    std::stable_sort(approved.begin(), approved.end(),
                     [](const ProjectTest &left, const ProjectTest &right) { return left.name < right.name; });
    return approved;
}

// A phase or epic gate runs the approved tests its stories select, on the
// epic's branch; the test refusal comes before the pick-up's.
// Awaited at once by the planning, whose plan and engine outlive it.
QCoro::Task<void> planAcrossStories(const LifecycleEngine &engine, GatePlan &plan, Epic epic,
                                    std::vector<ProjectTest> selected, std::string noTests, std::string why)
{
    plan.tests = approvedByName(selected);
    if (plan.tests.empty())
        throw QuorlError(noTests);
    Environment environment = co_await engine.epicEnvironment(epic, why);
    plan.checkout = environment.path;
    plan.environment = std::move(environment);
    plan.measured = GatePlan::Measured{StretchSubjectKind::epic, epic.id};
    plan.warnings = unapproved(selected);
}

} // namespace

QCoro::Task<GatePlan> LifecycleEngine::gatePlan(GateKind kind, QUuid id) const
{
    const EngineRecord store = m_store;
    const RecordLookups records(store);
    GatePlan plan;
    plan.checkout = m_project;

    switch (kind) {
    case GateKind::story: {
        const Item story = co_await records.require<Item>(id);
        if (!story.isStory())
            throw QuorlError("A story gate runs on a story, and " + quotedName(story.title) + " is not one.");
        auto reading = store->perform([id](StoreSession &session) { return selectedTestsOfStory(session, id); });
        const std::vector<ProjectTest> selected = co_await std::move(reading);
        std::copy_if(selected.begin(), selected.end(), std::back_inserter(plan.tests),
                     [](const ProjectTest &test) { return test.status == TestStatus::approved; });
        if (plan.tests.empty())
            throw QuorlError(quotedName(story.title) + " has no approved tests selected; choose its tests with change_tests.");
        std::optional<Environment> environment = co_await this->environment(story);
        // A removed environment's folder may be gone or belong to another
        // environment by now, so it is no place to prove this story.
        if (environment && !environment->isLive())
            throw QuorlError("The environment of " + quotedName(story.title)
                             + " was removed, so its story gate has nowhere to run; pick the story up again first.");
        if (environment)
            plan.checkout = environment->path;
        plan.environment = std::move(environment);
        plan.measured = GatePlan::Measured{StretchSubjectKind::story, id};
        plan.warned = GatePlan::Warned{EventSubjectKind::story, id};
        plan.warnings = unapproved(selected);
        break;
    }
    case GateKind::phase: {
        const Phase phase = co_await records.require<Phase>(id);
        const Epic epic = co_await records.require<Epic>(phase.epicID);
        auto reading = store->perform(
            [id](StoreSession &session) { return selectionUnion(session, storiesOfPhase(session, id)); });
        const std::vector<ProjectTest> selected = co_await std::move(reading);
        plan.warned = GatePlan::Warned{EventSubjectKind::phase, id};
        co_await planAcrossStories(*this, plan, epic, selected,
                                   "Phase " + quotedName(phase.name) + " has no approved tests selected across its stories.",
                                   "its phase gates run on its branch");
        break;
    }
    case GateKind::epic: {
        const Epic epic = co_await records.require<Epic>(id);
        auto reading = store->perform([id](StoreSession &session) {
            std::vector<Item> stories = storiesOfEpic(session, id);
            std::erase_if(stories, [](const Item &item) { return !item.isStory(); });
            return selectionUnion(session, stories);
        });
        const std::vector<ProjectTest> selected = co_await std::move(reading);
        plan.warned = GatePlan::Warned{EventSubjectKind::epic, id};
        co_await planAcrossStories(*this, plan, epic, selected,
                                   quotedName(epic.title) + " has no approved tests selected across its stories.",
                                   "its epic gate runs on its branch");
        break;
    }
    case GateKind::release: {
        const Release release = co_await records.require<Release>(id);
        const std::string version = release.version.value_or("");
        if (!release.isUnderWay())
            throw QuorlError("Release " + version + " is not under way, so its gate has nothing to run on.");
        std::optional<Environment> environment;
        if (release.environmentID) {
            auto fetching = store->fetch<Environment>(*release.environmentID);
            environment = co_await std::move(fetching);
        }
        if (!environment || !environment->isLive())
            throw QuorlError("Release " + version + " has no environment; its gate runs on its branch.");
        const ReleasePlan tests = co_await releasePlan();
        if (tests.tests.empty())
            throw QuorlError("The release gate has no approved tests to run.");
        plan.tests = tests.tests;
        plan.checkout = environment->path;
        plan.environment = std::move(environment);
        plan.measured = GatePlan::Measured{StretchSubjectKind::release, id};
        plan.warned = GatePlan::Warned{EventSubjectKind::release, id};
        break;
    }
    case GateKind::test: {
        const ProjectTest test = co_await records.require<ProjectTest>(id);
        if (test.status != TestStatus::approved)
            throw QuorlError(quotedName(test.name) + " is " + std::string(rawValue(test.status))
                             + "; Run now runs an approved test.");
        auto reading = store->perform([](StoreSession &session) { return liveEnvironments(session); });
        const std::vector<Environment> live = co_await std::move(reading);
        const auto checkout = std::find_if(live.begin(), live.end(),
                                           [](const Environment &environment) { return environment.index == 0; });
        if (checkout != live.end() && checkout->inUseByID) {
            auto fetching = store->fetch<Item>(*checkout->inUseByID);
            const std::optional<Item> user = co_await std::move(fetching);
            throw QuorlError("The project checkout is in use by "
                             + quotedName(user ? user->title : storedUUID(*checkout->inUseByID))
                             + "; run the test through that story\u2019s gate, or wait until it merges.");
        }
        if (checkout != live.end())
            plan.environment = *checkout;
        plan.tests = {test};
        plan.warned = GatePlan::Warned{EventSubjectKind::test, id};
        break;
    }
    }
    co_return plan;
}

QCoro::Task<Environment> LifecycleEngine::epicEnvironment(Epic epic, std::string why) const
{
    const std::optional<Environment> environment = co_await this->environment(epic);
    if (environment && environment->isLive())
        co_return *environment;
    throw QuorlError(quotedName(epic.title) + " has not been picked up; " + why + ".");
}

QCoro::Task<ReleasePlan> LifecycleEngine::releasePlan() const
{
    const EngineRecord store = m_store;
    auto reading = store->perform([](StoreSession &session) { return tests(session, TestStatus::approved); });
    std::vector<ProjectTest> approved = co_await std::move(reading);
    ReleasePlan plan;
    std::copy_if(approved.begin(), approved.end(), std::back_inserter(plan.tests),
                 [](const ProjectTest &test) { return test.gate == GateKind::release; });
    plan.named = !plan.tests.empty();
    if (!plan.named)
        plan.tests = std::move(approved);
    co_return plan;
}

} // namespace quorl
