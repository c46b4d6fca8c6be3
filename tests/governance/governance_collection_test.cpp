#include "governance/governance_collection.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

GovernanceItem collectionItem(std::string name, std::string folder = {})
{
    GovernanceItem item;
    item.name = std::move(name);
    item.folder = std::move(folder);
    return item;
}

std::vector<std::string> collectionNames(const std::vector<GovernanceItem> &items)
{
    std::vector<std::string> names;
    for (const GovernanceItem &item : items)
        names.push_back(item.name);
    return names;
}

std::vector<std::string> groupNames(const std::vector<GovernanceCollection::Group> &groups)
{
    std::vector<std::string> names;
    for (const GovernanceCollection::Group &group : groups)
        names.push_back(group.name);
    return names;
}

// One library whose texts each hold a word found nowhere else, so a query
// names the one field it should be found in.
std::vector<GovernanceItem> searchedLibrary()
{
    GovernanceItem summary = collectionItem("Summary");
    summary.summary = "Keeps the api small";
    GovernanceItem glob = collectionItem("Glob");
    glob.globs = {"src/**/*.ts", "src/Api/**"};
    GovernanceItem body = collectionItem("Body");
    body.content = "Cache the résumé of every order.";
    GovernanceItem category = collectionItem("Category");
    category.categories = {"data:models"};
    GovernanceItem match = collectionItem("Match");
    match.match = "Files that render two words";
    GovernanceItem folder = collectionItem("Folder", "payments/cards");
    return {summary, glob, body, category, match, folder};
}

TEST(GovernanceCollectionTest, SearchTrimsAndFindsAcrossFieldsIgnoringCaseAndAccents)
{
    struct Case {
        std::string query;
        std::vector<std::string> found;
    };
    const std::vector<Case> cases{
        {"", {"Summary", "Glob", "Body", "Category", "Match", "Folder"}},
        {" \t\n ", {"Summary", "Glob", "Body", "Category", "Match", "Folder"}},
        {"  API ", {"Summary", "Glob"}},
        {"resume", {"Body"}},
        {"RÉSUMÉ", {"Body"}},
        {"data:models", {"Category"}},
        // A category's label is not its stored id.
        {"Data models", {}},
        {"two words", {"Match"}},
        {"two  words", {}},
        {"words two", {}},
        {"cards", {"Folder"}},
        {"folder", {"Folder"}},
        {"nothing like it", {}},
    };
    for (const Case &test : cases) {
        const GovernanceCollection collection{searchedLibrary(), GovernanceKind::patterns, test.query};
        EXPECT_EQ(collectionNames(collection.filtered()), test.found) << test.query;
        // A collection about to go gives up its items and finds the same.
        EXPECT_EQ(collectionNames(GovernanceCollection(collection).filtered()), test.found) << test.query;
    }
}

TEST(GovernanceCollectionTest, OnlyPrinciplesWithASubFolderAreGroupedAndGroupsFollowTheFileManagerOrder)
{
    const std::vector<GovernanceItem> principles{
        collectionItem("In b", "b"),       collectionItem("Top one"),     collectionItem("In A", "A"),
        collectionItem("In a10", "a10"),   collectionItem("In a9", "a9"), collectionItem("Top two"),
        collectionItem("Also in b", "b"),
    };
    struct Case {
        std::string name;
        GovernanceKind kind;
        std::vector<GovernanceItem> items;
        std::string query;
        bool grouped;
        std::vector<std::string> groups;
        std::vector<std::string> ordered;
    };
    const std::vector<Case> cases{
        {"grouped principles", GovernanceKind::principles, principles, "", true, {"", "A", "a9", "a10", "b"},
         {"Top one", "Top two", "In A", "In a9", "In a10", "In b", "Also in b"}},
        {"a search keeps the grouping", GovernanceKind::principles, principles, "Top", true, {""},
         {"Top one", "Top two"}},
        {"a search finding nothing gives no groups", GovernanceKind::principles, principles, "zzz", true, {}, {}},
        {"patterns are never grouped", GovernanceKind::patterns, principles, "In a", false, {""},
         {"In A", "In a10", "In a9"}},
        {"patterns finding nothing keep one empty group", GovernanceKind::patterns, principles, "zzz", false, {""},
         {}},
        {"principles without folders", GovernanceKind::principles, {collectionItem("One"), collectionItem("Two")}, "",
         false, {""}, {"One", "Two"}},
    };
    for (const Case &test : cases) {
        const GovernanceCollection collection{test.items, test.kind, test.query};
        EXPECT_EQ(collection.grouped(), test.grouped) << test.name;
        EXPECT_EQ(groupNames(collection.groups()), test.groups) << test.name;
        EXPECT_EQ(collectionNames(collection.ordered()), test.ordered) << test.name;
        EXPECT_EQ(groupNames(GovernanceCollection(collection).groups()), test.groups) << test.name;
        EXPECT_EQ(collectionNames(GovernanceCollection(collection).ordered()), test.ordered) << test.name;
    }
}

TEST(GovernanceCollectionTest, FoldersDifferingInCaseAreTwoGroupsAndInUnicodeFormOne)
{
    const std::string composed = "caf\u00e9";
    const std::string decomposed = "cafe\u0301";
    const GovernanceCollection collection{
        {collectionItem("Composed", composed), collectionItem("Upper", "Cafe"), collectionItem("Decomposed", decomposed),
         collectionItem("Lower", "cafe")},
        GovernanceKind::principles,
        "",
    };
    const std::vector<GovernanceCollection::Group> groups = collection.groups();
    ASSERT_EQ(groups.size(), 3u);
    std::vector<std::string> accented;
    for (const GovernanceCollection::Group &group : groups) {
        if (group.name == composed)
            accented = collectionNames(group.items);
    }
    EXPECT_EQ(accented, (std::vector<std::string>{"Composed", "Decomposed"}));
}

} // namespace
} // namespace quorl
