#include "lifecycle/models/test_folders.h"

#include "core/json/state_json.h"
#include "lifecycle/models/tests_snapshot.h"

#include <algorithm>
#include <set>

namespace quorl {

namespace {

bool folderNames(const std::vector<std::string> &list, const std::string &name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

// The ids of the rows that meet the condition, in the rows' order.
template<typename Condition>
std::vector<QUuid> rowsWhere(const std::vector<const TestRow *> &rows, Condition condition)
{
    std::vector<QUuid> ids;
    for (const TestRow *row : rows)
        if (condition(*row))
            ids.push_back(row->id);
    return ids;
}

// The scope lists as the grouping sees them: the top folders' scopes, the
// subfolders' scopes, and each row's names of either kind. The leftover
// folder holds the rows naming no outer scope, by inner scope.
struct Sides {
    const std::vector<ScopeChoice> &outer;
    const std::vector<ScopeChoice> &inner;
    std::vector<std::string> TestRow::*outerNames;
    std::vector<std::string> TestRow::*innerNames;
};

TestFolder scopeFolder(std::string id, const ScopeChoice &scope, std::vector<QUuid> tests)
{
    return {std::move(id), scope.name, TestFolder::Role::scope, std::move(tests), {}};
}

void addScopeFolders(const std::vector<const TestRow *> &known, const Sides &sides, std::vector<TestFolder> &tree)
{
    for (const ScopeChoice &outer : sides.outer) {
        const std::string outerID = uppercaseUUID(outer.id);
        TestFolder folder = scopeFolder(outerID, outer, rowsWhere(known, [&](const TestRow &row) {
            return folderNames(row.*sides.outerNames, outer.name) && (row.*sides.innerNames).empty();
        }));
        for (const ScopeChoice &inner : sides.inner) {
            std::vector<QUuid> tests = rowsWhere(known, [&](const TestRow &row) {
                return folderNames(row.*sides.outerNames, outer.name) && folderNames(row.*sides.innerNames, inner.name);
            });
            if (!tests.empty())
                folder.children.push_back(scopeFolder(outerID + "/" + uppercaseUUID(inner.id), inner, std::move(tests)));
        }
        if (!folder.tests.empty() || !folder.children.empty())
            tree.push_back(std::move(folder));
    }
}

void addLeftoverFolder(const std::vector<const TestRow *> &known, const Sides &sides, const std::string &name,
                       TestFolder::Role role, std::vector<TestFolder> &tree)
{
    TestFolder leftover{name, name, role, {}, {}};
    for (const ScopeChoice &inner : sides.inner) {
        std::vector<QUuid> tests = rowsWhere(known, [&](const TestRow &row) {
            return (row.*sides.outerNames).empty() && folderNames(row.*sides.innerNames, inner.name);
        });
        if (!tests.empty())
            leftover.children.push_back(scopeFolder(name + "/" + uppercaseUUID(inner.id), inner, std::move(tests)));
    }
    if (!leftover.children.empty())
        tree.push_back(std::move(leftover));
}

void addFolderLines(const TestFolder &folder, int depth, const std::function<bool(const TestFolder &, int)> &isOpen,
                    const std::function<bool(const QUuid &)> &shown, std::vector<TestListLine> &lines)
{
    const std::vector<QUuid> all = folder.all();
    if (std::none_of(all.begin(), all.end(), shown))
        return;
    const bool open = isOpen(folder, depth);
    lines.push_back({TestListLine::Folder{folder, depth, open}});
    if (!open)
        return;
    for (const QUuid &test : folder.tests)
        if (shown(test))
            lines.push_back({TestListLine::Test{test, depth + 1, folder.id}});
    for (const TestFolder &child : folder.children)
        addFolderLines(child, depth + 1, isOpen, shown, lines);
}

} // namespace

std::string_view rawValue(TestGrouping grouping)
{
    return grouping == TestGrouping::app ? "app" : "feature";
}

std::optional<TestGrouping> testGrouping(std::string_view rawValue)
{
    if (rawValue == "app")
        return TestGrouping::app;
    if (rawValue == "feature")
        return TestGrouping::feature;
    return std::nullopt;
}

std::vector<QUuid> TestFolder::all() const
{
    std::vector<QUuid> ids;
    std::set<QUuid> seen;
    const auto gather = [&](const auto &self, const TestFolder &folder) -> void {
        for (const QUuid &test : folder.tests)
            if (seen.insert(test).second)
                ids.push_back(test);
        for (const TestFolder &child : folder.children)
            self(self, child);
    };
    gather(gather, *this);
    return ids;
}

std::vector<TestFolder> TestFolder::tree(const std::vector<TestRow> &rows, const std::vector<ScopeChoice> &apps,
                                         const std::vector<ScopeChoice> &features, TestGrouping by)
{
    std::vector<const TestRow *> known;
    for (const TestRow &row : rows)
        if (!row.discovered)
            known.push_back(&row);
    std::vector<TestFolder> tree;
    if (by == TestGrouping::feature) {
        const Sides sides{features, apps, &TestRow::features, &TestRow::apps};
        addScopeFolders(known, sides, tree);
        addLeftoverFolder(known, sides, "Whole app", Role::wholeApp, tree);
    } else {
        const Sides sides{apps, features, &TestRow::apps, &TestRow::features};
        addScopeFolders(known, sides, tree);
        addLeftoverFolder(known, sides, "No app", Role::noApp, tree);
    }
    std::vector<QUuid> release = rowsWhere(known, [](const TestRow &row) { return row.apps.empty() && row.features.empty(); });
    if (!release.empty())
        tree.push_back({"Release", "Release", Role::release, std::move(release), {}});
    std::vector<QUuid> discovered;
    for (const TestRow &row : rows)
        if (row.discovered)
            discovered.push_back(row.id);
    if (!discovered.empty())
        tree.push_back({"Discovered", "Discovered", Role::discovered, std::move(discovered), {}});
    return tree;
}

std::string TestListLine::id() const
{
    if (const Folder *folder = std::get_if<Folder>(&line))
        return "f:" + folder->folder.id;
    const Test &test = std::get<Test>(line);
    return "t:" + test.in + "/" + uppercaseUUID(test.test);
}

std::vector<TestListLine> TestListLine::lines(const std::vector<TestFolder> &folders, int depth,
                                              const std::function<bool(const TestFolder &, int)> &isOpen,
                                              const std::function<bool(const QUuid &)> &shown)
{
    std::vector<TestListLine> lines;
    for (const TestFolder &folder : folders)
        addFolderLines(folder, depth, isOpen, shown, lines);
    return lines;
}

} // namespace quorl
