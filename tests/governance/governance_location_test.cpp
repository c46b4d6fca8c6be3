#include "core/files/file_access.h"
#include "governance/governance_store.h"
#include "support/failure_of.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::failureOf;

class GovernanceLocationTest : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    fs::path root = fs::weakly_canonical(fs::path(temporary.path().toStdString()));
    fs::path project = root / "shop";

    GovernanceLocationTest() { fs::create_directories(project); }

    void settings(const std::string &json) { writeFileAtomically(project / ".quorl/project.json", json); }
    fs::path folder(GovernanceKind kind) const { return GovernanceStore(project, kind).directory(); }
    std::string folderFailure(GovernanceKind kind) const
    {
        return failureOf([&] { folder(kind); });
    }
};

TEST_F(GovernanceLocationTest, TheLibraryFoldersComeFromTheSettingsFile)
{
    EXPECT_EQ(folder(GovernanceKind::patterns), project / ".quorl/patterns");
    EXPECT_EQ(folder(GovernanceKind::principles), project / "docs");

    settings(R"({"docsDirectory": "handbook"})");
    EXPECT_EQ(folder(GovernanceKind::principles), project / "handbook");
    settings(R"({"docsDirectory": "handbook", "principlesDirectory": "./rules/", "patternsDirectory": "."})");
    EXPECT_EQ(folder(GovernanceKind::principles), project / "rules");
    EXPECT_EQ(folder(GovernanceKind::patterns), project);
    settings("{\"patternsDirectory\": \"" + (project / "inside").string() + "\"}");
    EXPECT_EQ(folder(GovernanceKind::patterns), project / "inside");
}

TEST_F(GovernanceLocationTest, BadSettingsAndLocationsOutsideTheProjectFail)
{
    const std::string patternsSentence = "The project’s patternsDirectory setting must be a nonempty path.";
    const std::string principlesSentence = "The project’s principlesDirectory setting must be a nonempty path.";
    const std::string outside = "This library points outside the project. The native preview currently supports "
                                "libraries inside the project folder.";
    struct Case {
        std::string json;
        GovernanceKind kind;
        std::string failure;
    };
    const Case cases[] = {
        {"[]", GovernanceKind::patterns, "Project settings must be a JSON object."},
        {R"({"patternsDirectory": ""})", GovernanceKind::patterns, patternsSentence},
        {R"({"patternsDirectory": "  \n"})", GovernanceKind::patterns, patternsSentence},
        {R"({"patternsDirectory": null})", GovernanceKind::patterns, patternsSentence},
        {R"({"docsDirectory": 3})", GovernanceKind::principles, principlesSentence},
        {R"({"principlesDirectory": "../shared"})", GovernanceKind::principles, outside},
        {R"({"patternsDirectory": "/tmp"})", GovernanceKind::patterns, outside},
    };
    for (const Case &example : cases) {
        settings(example.json);
        EXPECT_EQ(folderFailure(example.kind), example.failure) << example.json;
    }
    settings("{nope");
    EXPECT_NE(folderFailure(GovernanceKind::patterns), "");

    fs::remove(project / ".quorl/project.json");
    fs::create_directory(project / ".quorl/project.json");
    EXPECT_EQ(folderFailure(GovernanceKind::patterns), "Expected a regular file smaller than 2 MB.");
}

TEST_F(GovernanceLocationTest, LinksAreNeverEditedThrough)
{
    const GovernanceStore store(project, GovernanceKind::principles);
    writeFileAtomically(project / "docs/real.md", "x");
    fs::create_symlink(project / "docs/real.md", project / "docs/link.md");
    EXPECT_EQ(failureOf([&] { store.validateLocation(project / "docs/link.md"); }),
              "Open the original file instead of editing through a symbolic link.");
    EXPECT_EQ(failureOf([&] { store.validateLocation(project / "docs/real.md"); }), "");
    EXPECT_EQ(failureOf([&] { store.validateLocation(project / "docs/not-yet.md"); }), "");

    // A library folder that is a link: to a folder outside, and to one inside.
    fs::create_directories(root / "elsewhere");
    fs::create_directory_symlink(root / "elsewhere", project / "out");
    settings(R"({"principlesDirectory": "out"})");
    EXPECT_EQ(failureOf([&] { store.directory(); }),
              "This library points outside the project. The native preview currently supports libraries inside the "
              "project folder.");
    fs::create_directory_symlink(project / "docs", project / "alias");
    settings(R"({"principlesDirectory": "alias"})");
    EXPECT_EQ(failureOf([&] { store.directory(); }), "Open the original file instead of editing through a symbolic link.");
}

// A library folder that cannot be followed, a link to itself, is said in
// words with the path as the project names it, where the system's own
// sentence named its function and bracketed the whole path.
TEST_F(GovernanceLocationTest, ALibraryFolderThatCannotBeFollowedIsSaidInWords)
{
    fs::create_symlink("docs", project / "docs");
    EXPECT_EQ(folderFailure(GovernanceKind::principles),
        "\u2018docs\u2019 could not be read: Too many levels of symbolic links.");
    const GovernanceStore store(project, GovernanceKind::principles);
    EXPECT_EQ(failureOf([&] { store.validateLocation(project / "docs/rule.md"); }),
        "\u2018docs/rule.md\u2019 could not be read: Too many levels of symbolic links.");
}

TEST(GovernanceSlugTest, NamesBecomeFileStems)
{
    struct Case {
        std::string name;
        std::string slug;
    };
    const Case cases[] = {
        {"  Hello, World!  ", "hello-world"},
        {"!!!", "untitled"},
        {"", "untitled"},
        {"Crème Brûlée", "crème-brûlée"},
        {"Step 10: ÜBER", "step-10-über"},
        {"日本 語", "日本-語"},
        {std::string(200, 'A'), std::string(120, 'a')},
        {std::string(119, 'a') + " b", std::string(119, 'a') + "-"},
    };
    for (const Case &example : cases)
        EXPECT_EQ(GovernanceStore::slug(example.name), example.slug) << example.name;
}

// 120 characters of a script of three bytes each made a file name of 360
// bytes, which the file system refused: "File name too long".
TEST(GovernanceSlugTest, AStemLeavesRoomForItsExtensionInAFileNamesBytes)
{
    std::string japanese;
    for (int character = 0; character < 2'000; ++character)
        japanese += "語";
    // An "e" with a hundred accents is one character of 201 bytes.
    std::string accented = "e";
    for (int mark = 0; mark < 100; ++mark)
        accented += "\u0301";
    struct Case {
        const char *name;
        std::string text;
        std::size_t bytes;
    };
    const Case cases[] = {
        {"a script of three bytes", japanese, 252},
        {"letters with marks", accented + accented, 201},
        {"one letter with more marks than fit", accented + std::string(accented).substr(1) + accented.substr(1), 251},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::string stem = GovernanceStore::slug(c.text);
        EXPECT_EQ(stem.size(), c.bytes);
        EXPECT_TRUE(QString::fromStdString(stem).toStdString() == stem) << "cut inside a code point";
        QTemporaryDir folder;
        EXPECT_NO_THROW(writeFileAtomically(std::filesystem::path(folder.path().toStdString()) / (stem + ".md"), "x"));
    }
}

} // namespace
} // namespace quorl
