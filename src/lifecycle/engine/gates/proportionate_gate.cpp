#include "core/quorl_error.h"
#include "core/text/joined_text.h"
#include "lifecycle/engine/gates/gate_plan.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "record/queries/proof_queries.h"
#include "record/queries/work_queries.h"
#include "record/releases/release.h"
#include "record/releases/release_queries.h"
#include "record/sql_value.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/phase.h"
#include "record/vocabulary/position_number.h"

#include <algorithm>

namespace quorl {

namespace {

// A smaller gate whose passes a larger one may count, under the label the
// log and the report name it by.
struct CountSource {
    GateKind kind;
    QUuid id;
    std::string name;
};

struct SourceStanding {
    std::string name;
    std::map<QUuid, TestStanding> results;
};

std::vector<CountSource> countSources(StoreSession &session, GateKind kind, const QUuid &id)
{
    std::vector<CountSource> sources;
    const auto addStories = [&](const std::vector<Item> &items) {
        for (const Item &item : items)
            if (item.isStory())
                sources.push_back({GateKind::story, item.id, item.title});
    };
    switch (kind) {
    case GateKind::phase:
        addStories(storiesOfPhase(session, id));
        break;
    case GateKind::epic:
        addStories(storiesOfEpic(session, id));
        for (const Phase &phase : phasesOfEpic(session, id))
            sources.push_back({GateKind::phase, phase.id, "phase " + std::to_string(positionNumber(phase.position))});
        break;
    case GateKind::release:
        for (const ReleaseEpic &entry : epicsOfRelease(session, id)) {
            const std::optional<Epic> epic = session.fetch<Epic>(entry.epicID);
            if (!epic)
                failMissingRecord("epic", entry.epicID);
            sources.push_back({GateKind::epic, epic->id, "the epic gate of \u2018" + epic->title + "\u2019"});
        }
        break;
    case GateKind::story:
    case GateKind::test:
        break;
    }
    return sources;
}

bool planned(const std::vector<ProjectTest> &tests, const QUuid &id)
{
    return std::any_of(tests.begin(), tests.end(), [&](const ProjectTest &test) { return test.id == id; });
}

// Tree ids by commit for one trim, so git is asked once per commit; a
// commit git cannot read has the empty tree, which equals no head.
class TreeCache {
public:
    TreeCache(std::filesystem::path project, std::filesystem::path checkout)
        : m_project(std::move(project)), m_checkout(std::move(checkout))
    {
    }

    // A failure here fails the trim: without the head's tree nothing can
    // be said to have passed on it.
    QCoro::Task<std::string> head()
    {
        if (!m_head) {
            auto reading = LifecycleEngine::git(m_checkout, {"rev-parse", "HEAD^{tree}"});
            m_head = co_await std::move(reading);
        }
        std::string head = *m_head;
        co_return head;
    }

    QCoro::Task<std::string> of(std::string commit)
    {
        // Copied out first: GCC 12 moves from a member named in co_return,
        // which would empty the cache.
        if (const auto known = m_trees.find(commit); known != m_trees.end()) {
            std::string cached = known->second;
            co_return cached;
        }
        std::string tree;
        try {
            auto reading = LifecycleEngine::git(m_project, {"rev-parse", commit + "^{tree}"});
            tree = co_await std::move(reading);
        } catch (...) {
            tree.clear();
        }
        m_trees.emplace(commit, tree);
        co_return tree;
    }

    // The commit is the head, or holds exactly the head's files.
    QCoro::Task<bool> onHeadTree(std::string commit, std::string headCommit)
    {
        if (commit == headCommit)
            co_return true;
        auto reading = of(commit);
        const std::string tree = co_await std::move(reading);
        auto readingHead = head();
        const std::string headTree = co_await std::move(readingHead);
        co_return !tree.empty() && tree == headTree;
    }

private:
    std::filesystem::path m_project;
    std::filesystem::path m_checkout;
    std::optional<std::string> m_head;
    std::map<std::string, std::string> m_trees;
};

} // namespace

QCoro::Task<GatePlan> LifecycleEngine::proportionate(GatePlan plan, GateKind kind, QUuid id, std::string commit,
                                                     std::vector<QUuid> named, bool whole) const
{
    const EngineRecord store = m_store;
    TreeCache trees(m_project, plan.checkout);

    std::optional<Date> since;
    if (kind == GateKind::release) {
        const RecordLookups records(store);
        const Release release = co_await records.require<Release>(id);
        since = release.startedAt;
    }
    auto reading = store->perform([kind, id, since](StoreSession &session) { return standing(session, kind, id, since); });
    const std::map<QUuid, TestStanding> results = co_await std::move(reading);

    for (const auto &[test, result] : results)
        if (result.result == TestResult::failed && result.commit == commit)
            plan.failedHere.insert(test);

    for (const QUuid &test : named) {
        if (planned(plan.tests, test))
            continue;
        auto fetching = store->fetch<ProjectTest>(test);
        const std::optional<ProjectTest> found = co_await std::move(fetching);
        std::vector<std::string> names;
        for (const ProjectTest &known : plan.tests)
            names.push_back(known.name);
        throw QuorlError("\u2018" + (found ? found->name : storedUUID(test)) + "\u2019 is not one of this "
                         + std::string(rawValue(kind)) + " gate\u2019s tests (" + joinedText(names, ", ") + ").");
    }
    if (whole)
        co_return plan;

    // A pass stands only where it proves the files now at the head: on the
    // head commit itself or on a commit with the same tree.
    std::vector<ProjectTest> toRun;
    std::vector<ProjectTest> standingTests;
    for (const ProjectTest &test : plan.tests) {
        const auto result = results.find(test.id);
        bool stands = std::find(named.begin(), named.end(), test.id) == named.end() && result != results.end()
                      && result->second.result == TestResult::passed;
        if (stands) {
            auto comparing = trees.onHeadTree(result->second.commit, commit);
            stands = co_await std::move(comparing);
        }
        (stands ? standingTests : toRun).push_back(test);
    }
    if (!toRun.empty()) {
        plan.standing = std::move(standingTests);
        plan.tests = std::move(toRun);
    }
    if (kind == GateKind::story || kind == GateKind::test)
        co_return plan;

    auto readingHead = trees.head();
    const std::string headTree = co_await std::move(readingHead);
    auto sourcing = store->perform([kind, id](StoreSession &session) {
        std::vector<SourceStanding> sources;
        for (const CountSource &source : countSources(session, kind, id))
            sources.push_back({source.name, standing(session, source.kind, source.id)});
        return sources;
    });
    const std::vector<SourceStanding> sources = co_await std::move(sourcing);
    for (const SourceStanding &source : sources)
        for (const auto &[testID, result] : source.results) {
            if (result.result != TestResult::passed || !planned(plan.tests, testID))
                continue;
            if (std::any_of(plan.counted.begin(), plan.counted.end(),
                            [&](const GatePlan::Counted &counted) { return counted.test.id == testID; }))
                continue;
            auto readingTree = trees.of(result.commit);
            const std::string tree = co_await std::move(readingTree);
            if (tree.empty() || tree != headTree)
                continue;
            const auto test = std::find_if(plan.tests.begin(), plan.tests.end(),
                                           [&](const ProjectTest &known) { return known.id == testID; });
            plan.counted.push_back({*test, source.name});
        }
    std::erase_if(plan.tests, [&](const ProjectTest &test) {
        return std::any_of(plan.counted.begin(), plan.counted.end(),
                           [&](const GatePlan::Counted &counted) { return counted.test.id == test.id; });
    });
    co_return plan;
}

} // namespace quorl
