#include "lifecycle/engine/proposal/proposal_document.h"

#include "lifecycle/engine/proposal/proposal_texts.h"

#include "lifecycle/engine/proposal/line_diff.h"
#include "lifecycle/engine/record/lifecycle_record_text.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"
#include "record/project_store.h"
#include "record/queries/proof_queries.h"
#include "record/queries/work_queries.h"
#include "record/setup/scope.h"
#include "record/setup/scope_surface.h"
#include "record/setup/test_scope.h"
#include "record/types/event.h"
#include "record/types/story_test.h"
#include "record/types/subtask.h"

#include <algorithm>
#include <map>
#include <set>

namespace quorl {

namespace {

// What one story's checks read of the record besides the whole-table maps.
struct UntestedStoryReads {
    std::set<QUuid> scopes;
    std::vector<std::string> reasons;
    std::vector<Subtask> subtasks;
};

} // namespace

QCoro::Task<std::vector<ProposalDocument::Check>> ProposalDocument::untestedSubtasks(
    std::vector<StoryEntry> stories, std::shared_ptr<ProjectStore> store)
{
    const std::vector<ScopeSurface> surfaceLinks = co_await store->list<ScopeSurface>();
    const std::vector<TestScope> testLinks = co_await store->list<TestScope>();
    const std::vector<Scope> allScopes = co_await store->list<Scope>();
    std::map<QUuid, std::set<QUuid>> surfaceScopes;
    for (const ScopeSurface &link : surfaceLinks)
        surfaceScopes[link.surfaceID].insert(link.scopeID);
    std::map<QUuid, std::set<QUuid>> testScopes;
    for (const TestScope &link : testLinks)
        testScopes[link.testID].insert(link.scopeID);
    std::map<QUuid, std::string> scopeNames;
    for (const Scope &scope : allScopes)
        scopeNames[scope.id] = scope.name;

    std::vector<Check> checks;
    for (const StoryEntry &story : stories) {
        std::set<QUuid> covered;
        for (const TestEntry &test : story.tests)
            if (auto found = testScopes.find(test.id); found != testScopes.end())
                covered.insert(found->second.begin(), found->second.end());
        const QUuid storyID = story.id;
        auto pending = store->perform([storyID](StoreSession &session) {
            UntestedStoryReads read;
            for (const Scope &scope : scopesOfItem(session, storyID))
                read.scopes.insert(scope.id);
            for (const StoryTest &row : storyTestsOfStory(session, storyID))
                if (row.reason && !row.reason->empty())
                    read.reasons.push_back(*row.reason);
            read.subtasks = subtasksOfStory(session, storyID);
            return read;
        });
        UntestedStoryReads reads = co_await std::move(pending);
        for (const Subtask &subtask : reads.subtasks) {
            if (subtask.deletedAt || !subtask.surfaceID)
                continue;
            auto surface = surfaceScopes.find(*subtask.surfaceID);
            if (surface == surfaceScopes.end())
                continue;
            std::set<QUuid> scopes;
            for (const QUuid &scope : surface->second)
                if (reads.scopes.empty() || reads.scopes.contains(scope))
                    scopes.insert(scope);
            const bool tested = std::any_of(scopes.begin(), scopes.end(),
                                            [&](const QUuid &scope) { return covered.contains(scope); });
            if (scopes.empty() || tested)
                continue;
            std::vector<std::string> names;
            for (const QUuid &scope : scopes)
                if (auto name = scopeNames.find(scope); name != scopeNames.end())
                    names.push_back(name->second);
            std::sort(names.begin(), names.end());
            Check check{false, "‘" + subtask.what + "’ has no automated test of " + joinedProposalTexts(names, " · ") + ".",
                        std::nullopt};
            if (!reads.reasons.empty())
                check.answer = "Planner: " + joinedProposalTexts(reads.reasons, " ");
            checks.push_back(std::move(check));
        }
    }
    co_return checks;
}

QCoro::Task<std::vector<ProposalDocument::RePlan>> ProposalDocument::replansOf(std::vector<Event> events, QUuid epicID,
                                                                             std::shared_ptr<ProjectStore> store)
{
    std::vector<Event> kept;
    for (Event &event : events)
        if (event.kind == EventKind::rePlan)
            kept.push_back(std::move(event));
    if (kept.empty())
        co_return std::vector<RePlan>{};
    const std::string current = co_await LifecycleRecordText(store).plan(epicID, false, true);
    std::vector<RePlan> replans;
    for (std::size_t at = 0; at < kept.size(); ++at) {
        const Event &event = kept[at];
        const bool nextKeptPlan = at + 1 < kept.size() && kept[at + 1].previousPlan;
        const std::string &after = nextKeptPlan ? *kept[at + 1].previousPlan : current;
        RePlan replan{event.at, event.detail.value_or("Re-plan"), {}};
        if (event.previousPlan)
            replan.diff = LineDiff::lines(*event.previousPlan, after);
        replans.push_back(std::move(replan));
    }
    co_return replans;
}

} // namespace quorl
