#include "lifecycle/models/project_scopes.h"

#include "core/quorl_error.h"
#include "record/operations/test_scope_operations.h"
#include "record/project_store.h"
#include "record/queries/proof_queries.h"
#include "record/setup/project_test.h"
#include "record/setup/scope.h"
#include "record/setup/scope_path.h"
#include "record/setup/surface.h"
#include "record/setup/test_scope.h"
#include "record/store_session.h"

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

// A scope, its paths, surfaces and test links are written in one
// transaction: a failure half-way, such as a test retired meanwhile, leaves
// the record as it was instead of half a scope.
QCoro::Task<void> ProjectScopes::create(ScopeCard card, std::shared_ptr<ProjectStore> store)
{
    const std::string name = scopesName(card);
    const std::vector<std::string> paths = scopesPaths(card.paths);
    const std::vector<QUuid> surfaces = scopesIDs(card.surfaces);
    const std::vector<QUuid> tests = scopesIDs(card.tests);
    const ScopeKind kind = card.kind;
    auto writing = store->transaction([name, kind, paths, surfaces, tests](StoreSession &session) {
        if (scopeNamed(session, name))
            throw scopesNameTaken(name);
        const Scope scope = setScope(session, name, kind, paths, surfaces);
        for (const QUuid &test : tests)
            session.insert(TestScope(test, scope.id));
    });
    co_await std::move(writing);
}

QCoro::Task<void> ProjectScopes::save(ScopeCard card, std::shared_ptr<ProjectStore> store)
{
    const std::string name = scopesName(card);
    const std::vector<std::string> paths = scopesPaths(card.paths);
    const std::vector<QUuid> surfaces = scopesIDs(card.surfaces);
    const std::vector<QUuid> tests = scopesIDs(card.tests);
    const std::set<QUuid> wanted(tests.begin(), tests.end());
    const ScopeKind kind = card.kind;
    const QUuid id = card.id;
    auto writing = store->transaction([id, name, kind, paths, surfaces, wanted](StoreSession &session) {
        std::optional<Scope> stored = session.fetch<Scope>(id);
        if (!stored)
            throw QuorlError("This scope is no longer in the record.");
        if (stored->name != name) {
            const std::optional<Scope> other = scopeNamed(session, name);
            if (other && other->id != stored->id)
                throw scopesNameTaken(name);
            stored->name = name;
            session.update(*stored);
        }
        setScope(session, name, kind, paths, surfaces);
        std::set<QUuid> linked;
        for (const TestScope &link : session.list<TestScope>()) {
            if (link.scopeID != id)
                continue;
            linked.insert(link.testID);
            if (!wanted.contains(link.testID))
                session.remove<TestScope>(link.id);
        }
        for (const QUuid &test : wanted)
            if (!linked.contains(test))
                session.insert(TestScope(test, id));
    });
    co_await std::move(writing);
}

} // namespace quorl
