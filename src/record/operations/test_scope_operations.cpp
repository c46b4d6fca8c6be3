#include "record/operations/test_scope_operations.h"

#include "core/quorl_error.h"
#include "record/database/live_select.h"
#include "record/operations/event_recording.h"
#include "record/queries/proof_queries.h"
#include "record/setup/scope_path.h"
#include "record/setup/scope_surface.h"
#include "record/setup/test_scope.h"
#include "record/store_session.h"
#include "record/timestamp.h"
#include "record/types/check.h"
#include "record/types/item.h"
#include "record/types/item_scope.h"
#include "record/vocabulary/one_line.h"
#include "record/vocabulary/text_trimming.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <set>

namespace quorl {

namespace {

// Soft-deletes a link or path row the way the link lists keep their
// tables: both times from separate readings of the store's clock.
void softDelete(StoreSession &session, std::string_view table, const QUuid &rowID)
{
    const std::string deletedAt = Timestamp::format(session.now());
    const std::string updatedAt = Timestamp::format(session.now());
    session.database().run("UPDATE " + std::string(table) + " SET deleted_at = ?, updated_at = ? WHERE id = ?",
                           {SQLValue(deletedAt), SQLValue(updatedAt), sqlUUID(rowID)});
}

// Keeps the live links of one owner equal to the wanted targets, leaving
// the rows of links that stay untouched.
template <typename Link>
void replaceLinks(StoreSession &session, std::string_view ownerColumn, const QUuid &ownerID,
                  const std::vector<QUuid> &wanted, std::string_view targetColumn,
                  const std::function<Link(const QUuid &)> &make)
{
    const std::string table(Link::schema.table);
    const auto rows = session.database().query("SELECT id, " + std::string(targetColumn) + " FROM " + table + " WHERE "
                                                   + std::string(ownerColumn) + " = ? AND deleted_at IS NULL",
                                               {sqlUUID(ownerID)}, table);
    std::vector<QUuid> kept;
    for (const Row &row : rows) {
        const QUuid target = row.uuid(targetColumn);
        if (std::find(wanted.begin(), wanted.end(), target) != wanted.end())
            kept.push_back(target);
        else
            softDelete(session, table, row.uuid("id"));
    }
    for (const QUuid &target : wanted) {
        if (std::find(kept.begin(), kept.end(), target) == kept.end())
            session.insertRow(make(target));
    }
}

std::string nameKey(const std::string &name)
{
    return QString::fromStdString(trimmedOfWhitespaceAndLineBreaks(name)).toLower().toStdString();
}

void refuseDuplicate(StoreSession &session, const ProjectTest &test)
{
    const std::string key = nameKey(test.name);
    const std::string command = trimmedOfWhitespaceAndLineBreaks(test.command);
    const std::string folder = test.cwd.value_or(std::string());
    const auto stored = selectLive<ProjectTest>(session, "status != ?", "created_at, id", {SQLValue("retired")});
    for (const ProjectTest &other : stored) {
        const bool sameName = nameKey(other.name) == key;
        const bool sameCommand
            = trimmedOfWhitespaceAndLineBreaks(other.command) == command && other.cwd.value_or(std::string()) == folder;
        if (!sameName && !sameCommand)
            continue;
        throw QuorlError("The record already has the " + std::string(rawValue(other.status)) + " test \u2018"
                         + other.name + "\u2019 (" + storedUUID(other.id) + ")"
                         + (sameName ? "." : ", with the same command.")
                         + " Add cases to it, or select it for a story with change_tests.");
    }
}

} // namespace

ProjectTest proposeTest(StoreSession &session, ProjectTest test, const std::vector<QUuid> &scopes)
{
    return session.transaction([&] {
        test.status = TestStatus::discovered;
        test.gate.reset();
        refuseDuplicate(session, test);
        ProjectTest stored = session.insertRow(test);
        std::set<QUuid> linked;
        for (const QUuid &scopeID : scopes) {
            if (!linked.insert(scopeID).second)
                continue;
            session.require<Scope>(scopeID);
            session.insertRow(TestScope(stored.id, scopeID));
        }
        return stored;
    });
}

ProjectTest approveTest(StoreSession &session, const QUuid &testID, const std::string &proves,
                        const std::vector<QUuid> &scopes, const std::optional<std::string> &addedBy,
                        std::optional<std::int64_t> atOnce)
{
    return session.transaction([&] {
        ProjectTest test = session.require<ProjectTest>(testID);
        test.status = TestStatus::approved;
        test.proves = proves;
        if (!test.addedBy && addedBy)
            test.addedBy = addedBy;
        if (atOnce)
            test.atOnce = atOnce;
        ProjectTest stored = session.updateRow(test);
        replaceLinks<TestScope>(session, "test_id", testID, scopes, "scope_id",
                                [&](const QUuid &scopeID) { return TestScope(testID, scopeID); });
        return stored;
    });
}

ProjectTest retireTest(StoreSession &session, const QUuid &testID)
{
    return session.transaction([&] {
        ProjectTest test = session.require<ProjectTest>(testID);
        test.status = TestStatus::retired;
        return session.updateRow(test);
    });
}

StoryTest changeTests(StoreSession &session, const QUuid &storyID, const QUuid &testID, bool selected,
                      const std::string &reason, const Party &by)
{
    return session.transaction([&] {
        session.require<Item>(storyID);
        const ProjectTest test = session.require<ProjectTest>(testID);
        Check::notBlank(reason, "The reason for a test change");
        auto existing = firstLive<StoryTest>(session, "item_id = ? AND test_id = ?", "created_at, id",
                                             {sqlUUID(storyID), sqlUUID(testID)});
        StoryTest stored = [&] {
            if (!existing)
                return session.insertRow(StoryTest(storyID, testID, selected, reason));
            existing->selected = selected;
            existing->reason = reason;
            return session.updateRow(*existing);
        }();
        recordEvent(session, EventKind::testChanged, EventSubjectKind::story, storyID, by.conversationID(),
                    std::string(selected ? "added" : "trimmed") + " " + oneLine(test.name) + ": " + oneLine(reason));
        return stored;
    });
}

Scope setScope(StoreSession &session, const std::string &name, const std::optional<ScopeKind> &kind,
               const std::vector<std::string> &paths, const std::vector<QUuid> &surfaces)
{
    return session.transaction([&] {
        Scope scope = [&] {
            auto existing = scopeNamed(session, name);
            if (!existing)
                return session.insertRow(Scope(name, kind.value_or(ScopeKind::app)));
            if (!kind || *kind == existing->kind)
                return *existing;
            existing->kind = *kind;
            return session.updateRow(*existing);
        }();
        std::vector<std::string> stored;
        for (const ScopePath &path : pathsOfScope(session, scope.id)) {
            stored.push_back(path.pattern);
            if (std::find(paths.begin(), paths.end(), path.pattern) == paths.end())
                softDelete(session, ScopePath::schema.table, path.id);
        }
        for (const std::string &pattern : paths) {
            if (std::find(stored.begin(), stored.end(), pattern) == stored.end())
                session.insertRow(ScopePath(scope.id, pattern));
        }
        replaceLinks<ScopeSurface>(session, "scope_id", scope.id, surfaces, "surface_id",
                                   [&](const QUuid &surfaceID) { return ScopeSurface(scope.id, surfaceID); });
        return scope;
    });
}

void setScopesOfItem(StoreSession &session, const QUuid &itemID, const std::vector<QUuid> &scopes)
{
    session.transaction([&] {
        session.require<Item>(itemID);
        replaceLinks<ItemScope>(session, "item_id", itemID, scopes, "scope_id",
                                [&](const QUuid &scopeID) { return ItemScope(itemID, scopeID); });
    });
}

void setScopesOfTest(StoreSession &session, const QUuid &testID, const std::vector<QUuid> &scopes)
{
    session.transaction([&] {
        session.require<ProjectTest>(testID);
        replaceLinks<TestScope>(session, "test_id", testID, scopes, "scope_id",
                                [&](const QUuid &scopeID) { return TestScope(testID, scopeID); });
    });
}

} // namespace quorl
