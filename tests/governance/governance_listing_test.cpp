#include "core/files/file_access.h"
#include "governance/governance_store.h"
#include "support/failure_of.h"

#include <QTemporaryDir>

#include <fstream>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::failureOf;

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
    auto repeated = [](std::string_view piece, int times) {
        std::string text;
        for (int count = 0; count < times; ++count)
            text += piece;
        return text;
    };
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
