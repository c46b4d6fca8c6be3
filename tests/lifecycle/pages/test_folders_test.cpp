#include "core/json/state_json.h"
#include "lifecycle/models/test_folders.h"
#include "lifecycle/models/tests_snapshot.h"

#include <set>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using Role = TestFolder::Role;

// Folders and lines as short texts: "name[role]: tests" with children
// indented, and "f:name@depth" or "t:test@depth" lines.
class TestFoldersTest : public ::testing::Test {
protected:
    ScopeChoice app(const std::string &name) { return scope(name, ScopeKind::app); }
    ScopeChoice feature(const std::string &name) { return scope(name, ScopeKind::feature); }
    ScopeChoice scope(const std::string &name, ScopeKind kind)
    {
        return {QUuid::createUuid(), name, kind};
    }
    TestRow row(const std::string &name, std::vector<std::string> apps, std::vector<std::string> features,
                bool discovered = false)
    {
        TestRow made;
        made.id = QUuid::createUuid();
        made.name = name;
        made.discovered = discovered;
        made.apps = std::move(apps);
        made.features = std::move(features);
        m_tests[made.id] = name;
        return made;
    }

    std::vector<std::string> shape(const std::vector<TestFolder> &folders, const std::string &indent = "") const
    {
        std::vector<std::string> lines;
        for (const TestFolder &folder : folders) {
            std::string line = indent + folder.name + "[" + roleName(folder.role) + "]:";
            for (const QUuid &test : folder.tests)
                line += " " + m_tests.at(test);
            lines.push_back(line);
            for (const std::string &child : shape(folder.children, indent + "  "))
                lines.push_back(child);
        }
        return lines;
    }
    std::vector<std::string> shape(const std::vector<TestListLine> &lines) const
    {
        std::vector<std::string> texts;
        for (const TestListLine &line : lines) {
            if (const auto *folder = std::get_if<TestListLine::Folder>(&line.line))
                texts.push_back("f:" + folder->folder.name + "@" + std::to_string(folder->depth)
                                + (folder->open ? "" : " closed"));
            else {
                const auto &test = std::get<TestListLine::Test>(line.line);
                texts.push_back("t:" + m_tests.at(test.test) + "@" + std::to_string(test.depth));
            }
        }
        return texts;
    }
    std::vector<std::string> names(const std::vector<QUuid> &tests) const
    {
        std::vector<std::string> found;
        for (const QUuid &test : tests)
            found.push_back(m_tests.at(test));
        return found;
    }
    static const char *roleName(Role role)
    {
        switch (role) {
        case Role::scope:
            return "scope";
        case Role::wholeApp:
            return "wholeApp";
        case Role::noApp:
            return "noApp";
        case Role::release:
            return "release";
        case Role::discovered:
            return "discovered";
        }
        return "?";
    }
    static bool allOpen(const TestFolder &, int) { return true; }
    static bool everyTest(const QUuid &) { return true; }

    std::map<QUuid, std::string> m_tests;
};

TEST_F(TestFoldersTest, TreesPlaceEachKnownTestUnderItsScopesForBothGroupings)
{
    const std::vector<ScopeChoice> apps{app("Web"), app("Admin")};
    const std::vector<ScopeChoice> features{feature("Search"), feature("Cart")};
    const std::vector<TestRow> rows{
        row("both", {"Web", "Admin"}, {"Search"}),
        row("webOnly", {"Web"}, {}),
        row("searchOnly", {}, {"Search"}),
        row("plain", {}, {}),
        row("found", {"Web"}, {"Search"}, true),
        row("unknownScope", {"Phone"}, {}),
        row("adminCart", {"Admin"}, {"Cart"}),
    };
    EXPECT_EQ(shape(TestFolder::tree(rows, apps, features, TestGrouping::app)),
              (std::vector<std::string>{"Web[scope]: webOnly", "  Search[scope]: both", "Admin[scope]:",
                                        "  Search[scope]: both", "  Cart[scope]: adminCart", "No app[noApp]:",
                                        "  Search[scope]: searchOnly", "Release[release]: plain",
                                        "Discovered[discovered]: found"}))
        << "a test of two apps stands in each; a name not given places it nowhere";
    EXPECT_EQ(shape(TestFolder::tree(rows, apps, features, TestGrouping::feature)),
              (std::vector<std::string>{"Search[scope]: searchOnly", "  Web[scope]: both", "  Admin[scope]: both",
                                        "Cart[scope]:", "  Admin[scope]: adminCart", "Whole app[wholeApp]:",
                                        "  Web[scope]: webOnly", "Release[release]: plain",
                                        "Discovered[discovered]: found"}));
}

TEST_F(TestFoldersTest, EmptyAndDiscoveredOnlyRecordsMakeTheSmallestTrees)
{
    const std::vector<ScopeChoice> apps{app("Web")};
    for (const TestGrouping grouping : {TestGrouping::app, TestGrouping::feature}) {
        EXPECT_TRUE(TestFolder::tree({}, apps, {}, grouping).empty());
        EXPECT_TRUE(TestListLine::lines({}, 0, allOpen, everyTest).empty());
        EXPECT_EQ(shape(TestFolder::tree({row("found", {"Web"}, {}, true)}, apps, {}, grouping)),
                  (std::vector<std::string>{"Discovered[discovered]: found"}));
    }
}

TEST_F(TestFoldersTest, AllListsEachTestOnceAtItsFirstPlace)
{
    const TestRow one = row("one", {}, {});
    const TestRow two = row("two", {}, {});
    const TestFolder folder{"A", "A", Role::scope, {one.id}, {{"A/B", "B", Role::scope, {two.id, one.id}, {}},
                                                             {"A/C", "C", Role::scope, {two.id}, {}}}};
    EXPECT_EQ(names(folder.all()), (std::vector<std::string>{"one", "two"}));
}

TEST_F(TestFoldersTest, LinesFollowOpenFoldersAndShownTests)
{
    const std::vector<ScopeChoice> apps{app("Web"), app("Admin")};
    const std::vector<ScopeChoice> features{feature("Search")};
    const std::vector<TestRow> rows{row("webOnly", {"Web"}, {}), row("webSearch", {"Web"}, {"Search"}),
                                    row("adminSearch", {"Admin"}, {"Search"}), row("plain", {}, {})};
    const std::vector<TestFolder> tree = TestFolder::tree(rows, apps, features, TestGrouping::app);

    EXPECT_EQ(shape(TestListLine::lines(tree, 0, allOpen, everyTest)),
              (std::vector<std::string>{"f:Web@0", "t:webOnly@1", "f:Search@1", "t:webSearch@2", "f:Admin@0",
                                        "f:Search@1", "t:adminSearch@2", "f:Release@0", "t:plain@1"}))
        << "own tests before subfolders, both one level down";

    std::vector<std::pair<std::string, int>> asked;
    const auto webClosed = [&](const TestFolder &folder, int depth) {
        asked.emplace_back(folder.name, depth);
        return folder.name != "Web";
    };
    EXPECT_EQ(shape(TestListLine::lines(tree, 0, webClosed, everyTest)),
              (std::vector<std::string>{"f:Web@0 closed", "f:Admin@0", "f:Search@1", "t:adminSearch@2", "f:Release@0",
                                        "t:plain@1"}));
    EXPECT_EQ(asked, (std::vector<std::pair<std::string, int>>{{"Web", 0}, {"Admin", 0}, {"Search", 1}, {"Release", 0}}))
        << "asked once per folder line";

    const std::set<std::string> shownNames{"webSearch", "adminSearch"};
    const auto searchOnly = [&](const QUuid &test) { return shownNames.contains(m_tests.at(test)); };
    EXPECT_EQ(shape(TestListLine::lines(tree, 0, allOpen, searchOnly)),
              (std::vector<std::string>{"f:Web@0", "f:Search@1", "t:webSearch@2", "f:Admin@0", "f:Search@1",
                                        "t:adminSearch@2"}))
        << "a folder with no shown test gives no line; one whose own tests are hidden keeps its line";
}

TEST_F(TestFoldersTest, LineIdsStayDistinctWhateverTheScopesAreNamed)
{
    const std::vector<ScopeChoice> apps{app("Release"), app("a/b"), app("a")};
    const std::vector<ScopeChoice> features{feature("b"), feature("Discovered"), feature("Whole app")};
    const std::vector<TestRow> rows{
        row("release", {"Release"}, {}),      row("slash", {"a/b"}, {}),           row("nested", {"a"}, {"b"}),
        row("twoApps", {"a", "a/b"}, {"b"}),  row("plain", {}, {}),                row("found", {}, {}, true),
        row("noAppDiscovered", {}, {"Discovered"}), row("wholeAppNamed", {"Release"}, {"Whole app"}),
    };
    for (const TestGrouping grouping : {TestGrouping::app, TestGrouping::feature}) {
        const std::vector<TestListLine> lines
            = TestListLine::lines(TestFolder::tree(rows, apps, features, grouping), 0, allOpen, everyTest);
        std::set<std::string> ids;
        for (const TestListLine &line : lines)
            EXPECT_TRUE(ids.insert(line.id()).second) << line.id() << " twice, grouping " << rawValue(grouping);
    }
    const std::vector<TestFolder> tree = TestFolder::tree(rows, apps, features, TestGrouping::app);
    EXPECT_EQ(tree.front().name, "Release");
    EXPECT_EQ(tree.front().role, Role::scope) << "a scope named like a fixed folder stays a scope folder";
    EXPECT_NE(tree.front().id, "Release");
}

TEST_F(TestFoldersTest, LineIdsNameTheFolderAndTheTestInUpperCase)
{
    const ScopeChoice web = app("Web");
    const ScopeChoice search = feature("Search");
    const TestRow test = row("webSearch", {"Web"}, {"Search"});
    const std::vector<TestListLine> lines = TestListLine::lines(
        TestFolder::tree({test}, {web}, {search}, TestGrouping::app), 0, allOpen, everyTest);
    const std::string folder = uppercaseUUID(web.id) + "/" + uppercaseUUID(search.id);
    EXPECT_EQ(lines.at(1).id(), "f:" + folder);
    EXPECT_EQ(lines.at(2).id(), "t:" + folder + "/" + uppercaseUUID(test.id));
    EXPECT_EQ(TestListLine::lines({{"Release", "Release", Role::release, {test.id}, {}}}, 0, allOpen, everyTest)
                  .at(1)
                  .id(),
              "t:Release/" + uppercaseUUID(test.id));
}

TEST_F(TestFoldersTest, GroupingsReadBackFromTheirRawValues)
{
    for (const TestGrouping grouping : {TestGrouping::app, TestGrouping::feature})
        EXPECT_EQ(testGrouping(rawValue(grouping)), grouping);
    EXPECT_EQ(rawValue(TestGrouping::feature), "feature");
    EXPECT_EQ(testGrouping("App"), std::nullopt);
}

} // namespace
} // namespace quorl::testing
