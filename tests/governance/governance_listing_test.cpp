#include "core/files/file_access.h"
#include "governance/governance_store.h"
#include "support/failure_of.h"

#include <QTemporaryDir>

#include <climits>
#include <fstream>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::failureOf;

// Folders nested each in the one before, the innermost holding one file,
// however long their whole path grows: built from the innermost out and
// taken apart from the outermost in by moving folders, so that no path the
// test hands the system is longer than a few names.
class GovernanceFolderChain {
public:
    GovernanceFolderChain(fs::path top, std::string name, int levels, const std::string &leaf,
                          const std::string &content)
        : m_top(std::move(top)), m_name(std::move(name))
    {
        const fs::path inner = m_top.parent_path() / "chain-inner";
        const fs::path outer = m_top.parent_path() / "chain-outer";
        fs::create_directory(inner);
        std::ofstream(inner / leaf) << content;
        for (int level = 1; level < levels; ++level) {
            fs::create_directory(outer);
            fs::rename(inner, outer / m_name);
            fs::rename(outer, inner);
        }
        fs::rename(inner, m_top);
    }

    ~GovernanceFolderChain()
    {
        const fs::path outer = m_top.parent_path() / "chain-outer";
        std::error_code failed;
        while (fs::exists(m_top / m_name, failed)) {
            fs::rename(m_top / m_name, outer, failed);
            if (failed)
                break;
            fs::remove(m_top, failed);
            fs::rename(outer, m_top, failed);
        }
        fs::remove_all(m_top, failed);
    }

    GovernanceFolderChain(const GovernanceFolderChain &) = delete;
    GovernanceFolderChain &operator=(const GovernanceFolderChain &) = delete;

private:
    fs::path m_top;
    std::string m_name;
};

class GovernanceListingTest : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    fs::path project = fs::weakly_canonical(fs::path(temporary.path().toStdString())) / "shop";
    GovernanceStore patterns{project, GovernanceKind::patterns};
    GovernanceStore principles{project, GovernanceKind::principles};

    GovernanceListingTest() { fs::create_directories(project); }

    void file(const std::string &relative, const std::string &name)
    {
        writeFileAtomically(project / relative, "---\nname: " + name + "\n---\nBody\n");
    }

    static std::string repeated(std::string_view piece, int times)
    {
        std::string text;
        for (int count = 0; count < times; ++count)
            text += piece;
        return text;
    }

    static std::vector<std::string> names(const GovernanceListing &listing)
    {
        std::vector<std::string> result;
        for (const GovernanceItem &item : listing.items)
            result.push_back(item.folder.empty() ? item.name : item.folder + "/" + item.name);
        return result;
    }
};

TEST_F(GovernanceListingTest, AMissingLibraryListsEmpty)
{
    const GovernanceListing listing = principles.list();
    EXPECT_EQ(listing.directory, project / "docs");
    EXPECT_TRUE(listing.items.empty());
    EXPECT_TRUE(listing.issues.empty());
}

// With ".quorl" written over by a file, the library page showed "0
// patterns" and offered to write the first one.
TEST_F(GovernanceListingTest, AFileWhereAFolderOnTheLibrarysWayBelongsFailsTheListing)
{
    writeFileAtomically(project / ".quorl", "not a folder");
    EXPECT_EQ(failureOf([&] { patterns.list(); }), "The library folder could not be read: Not a directory.");
    fs::remove(project / ".quorl");
    EXPECT_TRUE(patterns.list().items.empty());
}

TEST_F(GovernanceListingTest, ListsMarkdownFilesInTheFileBrowsersOrderSkippingHiddenFilesAndLinks)
{
    file("docs/b.md", "Step 10");
    file("docs/a.md", "Step 2");
    file("docs/c.md", "Beta");
    file("docs/d.md", "alpha");
    file("docs/NOTES.MD", "Notes");
    file("docs/notes.markdown", "Markdown");
    file("docs/.draft.md", "Draft");
    file("docs/group 10/x.md", "In ten");
    file("docs/group 2/y.md", "In two");
    file("outside.md", "Linked");
    fs::create_symlink(project / "outside.md", project / "docs/linked.md");
    fs::create_directory_symlink(project / "docs/group 2", project / "docs/alias");
    writeFileAtomically(project / "docs/broken.md", "---\nname: [\n---\n");

    const GovernanceListing listing = principles.list();
    EXPECT_EQ(names(listing), (std::vector<std::string>{"alpha", "Beta", "Notes", "Step 2", "Step 10",
                                                        "group 2/In two", "group 10/In ten"}));
    ASSERT_EQ(listing.issues.size(), 1u);
    EXPECT_TRUE(listing.issues[0].starts_with("broken.md: The front matter is not valid YAML at line ")) << listing.issues[0];
    ASSERT_EQ(listing.unreadable.size(), 1u);
    EXPECT_EQ(listing.unreadable[0].url, project / "docs/broken.md");
    EXPECT_EQ(listing.issues[0], "broken.md: " + listing.unreadable[0].why);
    EXPECT_GT(listing.items[0].modifiedAt, Date::min());

    file(".quorl/patterns/top.md", "Top");
    file(".quorl/patterns/sub/deep.md", "Deep");
    EXPECT_EQ(names(patterns.list()), std::vector<std::string>{"Top"});
}

TEST_F(GovernanceListingTest, FrontMatterNestedTooDeepIsOneUnreadableFileAndTheOthersStillList)
{
    std::string blockMappings = "x:\n";
    for (int level = 1; level <= 64; ++level)
        blockMappings += std::string(2 * level, ' ') + (level < 64 ? "a:\n" : "a: 1");
    // Where in the file the sixty-fifth sequence or mapping starts, the
    // front matter's own mapping being the first.
    struct Case {
        const char *way;
        std::string frontmatter;
        const char *position;
    };
    const Case cases[] = {
        {"flow sequences", "x: " + repeated("[", 10'000) + repeated("]", 10'000), "line 3, column 67"},
        {"flow mappings", "x: " + repeated("{a: ", 64) + "1" + repeated("}", 64), "line 3, column 256"},
        {"block mappings", blockMappings, "line 67, column 129"},
    };
    file(".quorl/patterns/good.md", "Good");
    for (const Case &example : cases) {
        writeFileAtomically(project / ".quorl/patterns/deep.md",
                            "---\nname: deep\n" + example.frontmatter + "\n---\nbody\n");
        const GovernanceListing listing = patterns.list();
        EXPECT_EQ(names(listing), std::vector<std::string>{"Good"}) << example.way;
        ASSERT_EQ(listing.unreadable.size(), 1u) << example.way;
        EXPECT_EQ(listing.unreadable[0].url, project / ".quorl/patterns/deep.md");
        EXPECT_EQ(listing.issues, std::vector<std::string>{"deep.md: The front matter is not valid YAML at " +
                                                           std::string(example.position) +
                                                           ": the document nests more than 64 levels deep."})
            << example.way;
    }

    writeFileAtomically(project / ".quorl/patterns/deep.md",
                        "---\nname: deep\nx: " + repeated("[", 63) + repeated("]", 63) + "\n---\nbody\n");
    const GovernanceListing within = patterns.list();
    EXPECT_EQ(names(within), (std::vector<std::string>{"deep", "Good"}));
    EXPECT_TRUE(within.issues.empty());
}

TEST_F(GovernanceListingTest, AFolderTooDeepOrPastThePathLimitIsOneIssueAndTheRestStillLists)
{
    file("docs/one.md", "One");
    file("docs/two.md", "Two");
    const std::string longName(250, 'n');
    const std::string longLeaf = std::string(252, 'f') + ".md";
    // The most folders of long names whose innermost a path can still name
    // (PATH_MAX counts the closing zero): a long file name in it is past the
    // limit.
    const int belowThePathLimit =
        1 + static_cast<int>((PATH_MAX - 1 - (project / "docs/long").string().size()) / (longName.size() + 1));
    struct Case {
        const char *what;
        std::string top;
        std::string name;
        int levels;
        std::string leaf;
        std::vector<std::string> listed;
        std::vector<std::string> issues;
        std::size_t unreadable;
    };
    const Case cases[] = {
        // More folders than the 10,000 entries a listing may visit: it lists
        // only when the walk stops far above the innermost.
        {"deeper than a listing's entries", "deep", "a", 10'001, "leaf.md", {"One", "Two"},
         {"deep/…/a: This folder lies more than 32 folders deep in the library, so what it holds was not listed."}, 0},
        {"as deep as a folder may lie", "level", "a", 32, "leaf.md",
         {"One", "Two", "level" + repeated("/a", 31) + "/Leaf"}, {}, 0},
        {"a folder past the path limit", "long", longName, 20, "leaf.md", {"One", "Two"},
         {"long/…/" + longName + ": This folder could not be read: File name too long."}, 0},
        {"a file past the path limit", "long", longName, belowThePathLimit, longLeaf, {"One", "Two"},
         {longLeaf + ": This file could not be read: File name too long."}, 1},
    };
    for (const Case &example : cases) {
        const GovernanceFolderChain chain(project / "docs" / example.top, example.name, example.levels, example.leaf,
                                          "---\nname: Leaf\n---\nBody\n");
        const GovernanceListing listing = principles.list();
        EXPECT_EQ(names(listing), example.listed) << example.what;
        EXPECT_EQ(listing.issues, example.issues) << example.what;
        EXPECT_EQ(listing.unreadable.size(), example.unreadable) << example.what;
    }
}

TEST_F(GovernanceListingTest, TenThousandEntriesListAndOneMoreFailsTheWholeListing)
{
    fs::create_directories(project / "docs/many");
    for (int index = 0; index < 9'998; ++index)
        std::ofstream(project / "docs/many" / ("f" + std::to_string(index) + ".txt"));
    file("docs/one.md", "One");
    EXPECT_EQ(principles.list().items.size(), 1u);
    writeFileAtomically(project / "docs/many/last.txt", "");
    EXPECT_EQ(failureOf([&] { principles.list(); }), "This library is too large to load at once (10,000 entries).");
}

} // namespace
} // namespace quorl
