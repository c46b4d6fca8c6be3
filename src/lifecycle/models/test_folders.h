#pragma once

#include "lifecycle/models/scope_choice.h"

#include <QUuid>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace quorl {

struct TestRow;

// How the Tests page groups its folders; the raw values are what the page
// stores.
enum class TestGrouping { app, feature };
std::string_view rawValue(TestGrouping grouping);
std::optional<TestGrouping> testGrouping(std::string_view rawValue);

// One folder of the Tests page, at most two levels deep. Its id is built
// from scope ids, never from names, so a scope named like a fixed folder or
// holding a slash cannot make two folders share an id; the fixed folders'
// ids ("Whole app", "No app", "Release", "Discovered") are not an id's form.
struct TestFolder {
    enum class Role { scope, wholeApp, noApp, release, discovered };

    std::string id;
    std::string name;
    Role role = Role::scope;
    // Placed directly here, in the order of the rows given.
    std::vector<QUuid> tests;
    std::vector<TestFolder> children;

    // The folder's own tests, then its subfolders', each once at its first
    // place.
    std::vector<QUuid> all() const;

    // Known tests in folders of the grouping's scopes with those of the
    // other kind inside; then the leftover folder ("Whole app" or "No
    // app"), "Release" for tests naming no scope and "Discovered" for every
    // test not yet approved. A row is placed by its scope names; names not
    // among the scopes given place it nowhere.
    static std::vector<TestFolder> tree(const std::vector<TestRow> &rows, const std::vector<ScopeChoice> &apps,
                                        const std::vector<ScopeChoice> &features, TestGrouping by);

    bool operator==(const TestFolder &) const = default;
};

// One drawn line of the Tests page's list.
struct TestListLine {
    struct Folder {
        TestFolder folder;
        int depth = 0;
        bool open = false;
        bool operator==(const Folder &) const = default;
    };
    struct Test {
        QUuid test;
        int depth = 0;
        // The id of the folder the line stands under.
        std::string in;
        bool operator==(const Test &) const = default;
    };
    std::variant<Folder, Test> line;

    // "f:" and the folder's id, or "t:", the folder's id, "/" and the
    // test's id in upper case; one test under two folders has two ids.
    std::string id() const;

    // A folder none of whose tests is shown gives no line; a closed one
    // gives its own line only. `isOpen` is asked once per folder line.
    static std::vector<TestListLine> lines(const std::vector<TestFolder> &folders, int depth,
                                           const std::function<bool(const TestFolder &, int)> &isOpen,
                                           const std::function<bool(const QUuid &)> &shown);

    bool operator==(const TestListLine &) const = default;
};

} // namespace quorl
