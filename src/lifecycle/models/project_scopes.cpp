#include "lifecycle/models/project_scopes.h"

#include "core/quorl_error.h"
#include "record/operations/test_scope_operations.h"
#include "record/project_store.h"
#include "record/queries/proof_queries.h"
#include "record/types/project_test.h"
#include "record/types/scope.h"
#include "record/types/scope_path.h"
#include "record/types/surface.h"
#include "record/types/test_scope.h"

#include <QString>

#include <algorithm>
#include <set>

namespace quorl {

namespace {

ScopeChoice scopesChoice(const QUuid &id, const std::string &name)
{
    return ScopeChoice{id, name, ScopeKind::app};
}

std::vector<std::string> scopesPaths(const std::vector<std::string> &paths)
{
    std::vector<std::string> kept;
    for (const std::string &path : paths)
        if (std::string pattern = ProjectScopes::trimmed(path); !pattern.empty())
            kept.push_back(std::move(pattern));
    return kept;
}

std::vector<QUuid> scopesIDs(const std::vector<ScopeChoice> &choices)
{
    std::vector<QUuid> ids;
    for (const ScopeChoice &choice : choices)
        ids.push_back(choice.id);
    return ids;
}

QuorlError scopesNameTaken(const std::string &name)
{
    return QuorlError("A scope named " + name + " already exists.");
}

std::string scopesName(const ScopeCard &card)
{
    std::string name = ProjectScopes::trimmed(card.name);
    if (name.empty())
        throw QuorlError("A scope needs its name.");
    return name;
}

} // namespace

std::string ProjectScopes::trimmed(const std::string &text)
{
    const QString whole = QString::fromStdString(text);
    const auto blank = [](QChar character) {
        return character == u'\t' || character.category() == QChar::Separator_Space;
    };
    qsizetype start = 0;
    qsizetype end = whole.size();
    while (start < end && blank(whole[start]))
        ++start;
    while (end > start && blank(whole[end - 1]))
        --end;
    return whole.mid(start, end - start).toStdString();
}

QCoro::Task<ProjectScopes> ProjectScopes::load(std::shared_ptr<ProjectStore> store)
{
    auto listingTests = store->list<ProjectTest>();
    std::vector<ProjectTest> tests = co_await std::move(listingTests);
    std::erase_if(tests, [](const ProjectTest &test) { return test.status == TestStatus::retired; });
    auto listingLinks = store->list<TestScope>();
    const std::vector<TestScope> links = co_await std::move(listingLinks);
    auto listingScopes = store->list<Scope>();
    const std::vector<Scope> scopes = co_await std::move(listingScopes);

    ProjectScopes all;
    for (const Scope &scope : scopes) {
        std::set<QUuid> linked;
        for (const TestScope &link : links)
            if (link.scopeID == scope.id)
                linked.insert(link.testID);
        const QUuid id = scope.id;
        auto readingPaths = store->perform([id](StoreSession &session) { return pathsOfScope(session, id); });
        const std::vector<ScopePath> paths = co_await std::move(readingPaths);
        auto readingSurfaces = store->perform([id](StoreSession &session) { return surfacesOfScope(session, id); });
        const std::vector<Surface> surfaces = co_await std::move(readingSurfaces);
        ScopeCard card{scope.id, scope.name, scope.kind, {}, {}, {}};
        for (const ScopePath &path : paths)
            card.paths.push_back(path.pattern);
        for (const ProjectTest &test : tests)
            if (linked.contains(test.id))
                card.tests.push_back(scopesChoice(test.id, test.name));
        for (const Surface &surface : surfaces)
            card.surfaces.push_back(scopesChoice(surface.id, surface.name));
        all.scopes.push_back(std::move(card));
    }
    for (const ProjectTest &test : tests)
        all.tests.push_back(scopesChoice(test.id, test.name));
    auto listingSurfaces = store->list<Surface>();
    const std::vector<Surface> surfaces = co_await std::move(listingSurfaces);
    for (const Surface &surface : surfaces)
        all.surfaces.push_back(scopesChoice(surface.id, surface.name));
    co_return all;
}

QCoro::Task<void> ProjectScopes::create(ScopeCard card, std::shared_ptr<ProjectStore> store)
{
    const std::string name = scopesName(card);
    auto finding = store->perform([name](StoreSession &session) { return scopeNamed(session, name); });
    const std::optional<Scope> existing = co_await std::move(finding);
    if (existing)
        throw scopesNameTaken(name);
    const std::vector<std::string> paths = scopesPaths(card.paths);
    const std::vector<QUuid> surfaces = scopesIDs(card.surfaces);
    const ScopeKind kind = card.kind;
    auto setting = store->transaction(
        [name, kind, paths, surfaces](StoreSession &session) { return setScope(session, name, kind, paths, surfaces); });
    const Scope scope = co_await std::move(setting);
    for (const ScopeChoice &test : card.tests) {
        auto linking = store->insert(TestScope(test.id, scope.id));
        co_await std::move(linking);
    }
}

QCoro::Task<void> ProjectScopes::save(ScopeCard card, std::shared_ptr<ProjectStore> store)
{
    const std::string name = scopesName(card);
    auto fetching = store->fetch<Scope>(card.id);
    std::optional<Scope> stored = co_await std::move(fetching);
    if (!stored)
        throw QuorlError("This scope is no longer in the record.");
    if (stored->name != name) {
        auto finding = store->perform([name](StoreSession &session) { return scopeNamed(session, name); });
        const std::optional<Scope> other = co_await std::move(finding);
        if (other && other->id != stored->id)
            throw scopesNameTaken(name);
        stored->name = name;
        auto renaming = store->update(*stored);
        co_await std::move(renaming);
    }
    const std::vector<std::string> paths = scopesPaths(card.paths);
    const std::vector<QUuid> surfaces = scopesIDs(card.surfaces);
    const ScopeKind kind = card.kind;
    auto setting = store->transaction(
        [name, kind, paths, surfaces](StoreSession &session) { return setScope(session, name, kind, paths, surfaces); });
    co_await std::move(setting);

    std::set<QUuid> wanted;
    for (const ScopeChoice &test : card.tests)
        wanted.insert(test.id);
    auto listing = store->list<TestScope>();
    std::vector<TestScope> current = co_await std::move(listing);
    std::erase_if(current, [&card](const TestScope &link) { return link.scopeID != card.id; });
    std::set<QUuid> linked;
    for (const TestScope &link : current) {
        linked.insert(link.testID);
        if (wanted.contains(link.testID))
            continue;
        auto removing = store->remove<TestScope>(link.id);
        co_await std::move(removing);
    }
    for (const QUuid &test : wanted) {
        if (linked.contains(test))
            continue;
        auto linking = store->insert(TestScope(test, card.id));
        co_await std::move(linking);
    }
}

} // namespace quorl
