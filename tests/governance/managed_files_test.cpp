#include "core/files/file_access.h"
#include "governance/managed_files.h"
#include "support/failure_of.h"

#include <QTemporaryDir>

#include <fstream>
#include <functional>
#include <map>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

using Names = std::vector<std::string>;

std::string managedRead(const fs::path &file)
{
    return readWholeFile(file);
}

void managedWrite(const fs::path &file, const std::string &text)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Every file under the folder with its bytes, to prove that nothing moved.
std::map<std::string, std::string> managedTree(const fs::path &folder)
{
    std::map<std::string, std::string> files;
    for (const auto &entry : fs::recursive_directory_iterator(folder))
        files[entry.path().lexically_relative(folder).string()] =
            entry.is_regular_file() ? managedRead(entry.path()) : std::string("<folder>");
    return files;
}

class ManagedFilesTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    fs::path project = fs::path(dir.path().toStdString()) / "project";
    fs::path commands = project / ".claude" / "commands";

    void SetUp() override { fs::create_directories(project); }

    std::string shipped(const std::string &name) const
    {
        return ManagedCommands::registry(".quorl/patterns", "docs").at(name).content;
    }
};

TEST_F(ManagedFilesTest, AnEmptyProjectGetsTheCommandsTheManualAndTheIgnoreFile)
{
    const ManagedFiles::Outcome outcome = ManagedFiles::sync(project);
    EXPECT_EQ(outcome.commands.written, (Names{"audit-pattern", "commit-story", "create-pattern", "create-principle",
                                               "review-story", "update-coverage"}));
    EXPECT_TRUE(outcome.manual.written);
    EXPECT_EQ(outcome.ignoreEntriesAdded, (Names{"MANUAL.md", "state/", "*.lock"}));
    EXPECT_TRUE(outcome.skipped().empty());
    EXPECT_EQ(managedRead(commands / "review-story.md"), shipped("review-story"));
    EXPECT_TRUE(managedRead(commands / "review-story.md").starts_with("<!-- quorl-managed v15 -->\nThis is the"));
    const std::string manual = managedRead(project / ".quorl" / "MANUAL.md");
    EXPECT_TRUE(manual.starts_with(std::string(QuorlManual::mark) + "\n# How Quorl runs a project\n\n"));
    EXPECT_TRUE(manual.ends_with("current.\n"));
    EXPECT_EQ(managedRead(project / ".quorl" / ".gitignore"), "MANUAL.md\nstate/\n*.lock\n");

    // A second run finds everything current.
    EXPECT_EQ(ManagedFiles::sync(project), ManagedFiles::Outcome{});
}

TEST_F(ManagedFilesTest, CommandFilesAreReplacedOnlyBelowTheShippedVersionAndOnlyWithTheMark)
{
    struct Case {
        const char *name;
        std::string existing;
        bool replaced;
        bool skipped;
    };
    const std::vector<Case> cases{
        {"a lower version", "<!-- quorl-managed v14 -->\nold text", true, false},
        {"the same version edited below", "<!-- quorl-managed v15 -->\nmy edits", false, false},
        {"a higher version", "<!--quorl-managed   v99-->\nnewer", false, false},
        {"no mark", "# My own review\n", false, true},
        {"the mark on the second line", "\n<!-- quorl-managed v1 -->\n", false, true},
        {"a mark without a number", "<!-- quorl-managed vX -->\n", false, true},
        {"a number too large", "<!-- quorl-managed v99999999999999999999 -->\n", false, true},
        {"tabs and carriage returns as spaces", "<!--\tquorl-managed\r\fv3\v-->\nold", true, false},
        {"no space before the version", "<!-- quorl-managedv3 -->\n", false, true},
        {"no number", "<!-- quorl-managed v -->\n", false, true},
        {"the mark left open", "<!-- quorl-managed v3 --\n-->", false, true},
        {"text before the mark", " <!-- quorl-managed v3 -->\n", false, true},
        // A cloned file's first line of spaces ran a regular expression out
        // of stack.
        {"a hundred thousand spaces in the mark",
         "<!--" + std::string(100'000, ' ') + "quorl-managed" + std::string(100'000, ' ') + "v3"
             + std::string(100'000, ' ') + "-->\nold",
         true, false},
        {"a first line of spaces alone", "<!--" + std::string(200'000, ' ') + "\n", false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        managedWrite(commands / "review-story.md", c.existing);
        const ManagedCommands::Outcome outcome = ManagedCommands::sync(project, ".quorl/patterns", "docs");
        EXPECT_EQ(managedRead(commands / "review-story.md"), c.replaced ? shipped("review-story") : c.existing);
        const bool written = std::count(outcome.written.begin(), outcome.written.end(), "review-story") == 1;
        EXPECT_EQ(written, c.replaced);
        EXPECT_EQ(outcome.skipped, c.skipped ? Names{"review-story"} : Names{});
    }
}

TEST_F(ManagedFilesTest, DeprecatedCommandsGoOnlyWithTheMark)
{
    EXPECT_EQ(ManagedCommands::deprecated().size(), 15u);
    managedWrite(commands / "run-spec.md", "<!-- quorl-managed v3 -->\nold");
    managedWrite(commands / "create-story.md", "<!-- quorl-managed v900 -->\nold");
    managedWrite(commands / "start-story.md", "My own command\n");
    const ManagedCommands::Outcome outcome = ManagedCommands::sync(project, ".quorl/patterns", "docs");
    EXPECT_EQ(outcome.removed, (Names{"run-spec", "create-story"}));
    EXPECT_FALSE(fs::exists(commands / "run-spec.md"));
    EXPECT_EQ(managedRead(commands / "start-story.md"), "My own command\n");
    EXPECT_TRUE(outcome.skipped.empty());
}

TEST_F(ManagedFilesTest, TheManualIsRewrittenWithItsMarkAndLeftWithoutIt)
{
    const fs::path manual = project / ".quorl" / "MANUAL.md";
    managedWrite(manual, std::string(QuorlManual::mark) + "\nedited by someone\n");
    EXPECT_TRUE(QuorlManual::sync(project, ".quorl/patterns", "docs").written);
    EXPECT_EQ(managedRead(manual), QuorlManual::render(".quorl/patterns", "docs") + "\n");

    managedWrite(manual, "# Our own manual\n");
    managedWrite(commands / "commit-story.md", "mine\n");
    const ManagedFiles::Outcome outcome = ManagedFiles::sync(project);
    EXPECT_EQ(outcome.manual, (QuorlManual::Outcome{false, true}));
    EXPECT_EQ(managedRead(manual), "# Our own manual\n");
    EXPECT_EQ(outcome.skipped(), (Names{".claude/commands/commit-story.md", ".quorl/MANUAL.md"}));
}

TEST_F(ManagedFilesTest, TheIgnoreFileGainsOnlyWhatItLacks)
{
    struct Case {
        const char *name;
        std::string existing;
        Names added;
        std::string result;
    };
    const std::vector<Case> cases{
        {"spaces around an entry", "  MANUAL.md  \nstate/\n", {"*.lock"}, "  MANUAL.md  \nstate/\n*.lock\n"},
        {"no final line break", "state/", {"MANUAL.md", "*.lock"}, "state/\nMANUAL.md\n*.lock\n"},
        {"other line breaks", "MANUAL.md\r\nstate/\u2028*.lock", {}, "MANUAL.md\r\nstate/\u2028*.lock"},
        {"all three", "*.lock\nMANUAL.md\nstate/\n", {}, "*.lock\nMANUAL.md\nstate/\n"},
        {"a commented entry counts as absent", "#MANUAL.md\n", {"MANUAL.md", "state/", "*.lock"},
         "#MANUAL.md\nMANUAL.md\nstate/\n*.lock\n"},
    };
    const fs::path file = project / ".quorl" / ".gitignore";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        managedWrite(file, c.existing);
        EXPECT_EQ(QuorlGitignore::ensure(project, QuorlGitignore::entries()), c.added);
        EXPECT_EQ(managedRead(file), c.result);
    }
}

TEST_F(ManagedFilesTest, TheFoldersAreNamedRelativeToTheProjectInTheTexts)
{
    EXPECT_EQ(ManagedFiles::directories(project), (ManagedFiles::Directories{".quorl/patterns", "docs"}));
    managedWrite(project / ".quorl" / "project.json",
                 R"({"patternsDirectory":"governance/patterns","principlesDirectory":"guides/"})");
    EXPECT_EQ(ManagedFiles::directories(project), (ManagedFiles::Directories{"governance/patterns", "guides"}));
    const ManagedFiles::Outcome outcome = ManagedFiles::sync(project);
    EXPECT_NE(managedRead(commands / "review-story.md")
                  .find("`governance/patterns/` and all principle files from `guides/`"),
              std::string::npos);
    EXPECT_NE(managedRead(project / ".quorl" / "MANUAL.md").find("### Pattern frontmatter (`governance/patterns/<slug>.md`)"),
              std::string::npos);
    EXPECT_TRUE(outcome.manual.written);
}

TEST_F(ManagedFilesTest, AMalformedSettingsFileStopsTheRunBeforeAnythingIsWritten)
{
    managedWrite(project / ".quorl" / "project.json", "{ not json");
    EXPECT_ANY_THROW(ManagedFiles::sync(project));
    EXPECT_FALSE(fs::exists(commands));
    EXPECT_FALSE(fs::exists(project / ".quorl" / "MANUAL.md"));
}

TEST_F(ManagedFilesTest, LinksToOutsideFoldersAreRefusedAndLeaveThemUntouched)
{
    struct Case {
        const char *name;
        std::function<void(const fs::path &outside)> link;
        std::string refusal;
    };
    const std::vector<Case> cases{
        {".claude", [this](const fs::path &outside) { fs::create_directory_symlink(outside, project / ".claude"); },
         ".claude points outside the project; Quorl will not write through it."},
        {".claude/commands",
         [this](const fs::path &outside) {
             fs::create_directories(project / ".claude");
             fs::create_directory_symlink(outside, commands);
         },
         ".claude/commands points outside the project; Quorl will not write through it."},
        {".quorl", [this](const fs::path &outside) { fs::create_directory_symlink(outside, project / ".quorl"); },
         // The library folders are asked for first, and the store refuses
         // a library that leads outside.
         "This library points outside the project. The native preview currently supports libraries inside the "
         "project folder."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir elsewhere;
        const fs::path outside = fs::path(elsewhere.path().toStdString());
        managedWrite(outside / "run-spec.md", "<!-- quorl-managed v1 -->\nold");
        managedWrite(outside / "MANUAL.md", std::string(QuorlManual::mark) + "\nold\n");
        managedWrite(outside / ".gitignore", "other\n");
        const auto before = managedTree(outside);
        fs::remove_all(project / ".claude");
        fs::remove_all(project / ".quorl");
        c.link(outside);
        EXPECT_EQ(failureOf([&] { ManagedFiles::sync(project); }), c.refusal);
        EXPECT_EQ(managedTree(outside), before);
        fs::remove(project / ".claude" / "commands");
        fs::remove(project / ".claude");
        fs::remove(project / ".quorl");
    }
}

TEST_F(ManagedFilesTest, ADeprecatedCommandThatIsALinkIsNeverDeleted)
{
    QTemporaryDir elsewhere;
    const fs::path outside = fs::path(elsewhere.path().toStdString()) / "run-spec.md";
    managedWrite(outside, "<!-- quorl-managed v1 -->\nold");
    fs::create_directories(commands);
    fs::create_symlink(outside, commands / "run-spec.md");
    EXPECT_EQ(failureOf([&] { ManagedCommands::sync(project, ".quorl/patterns", "docs"); }),
              ".claude/commands/run-spec.md points outside the project; Quorl will not write through it.");
    EXPECT_EQ(managedRead(outside), "<!-- quorl-managed v1 -->\nold");
}

TEST_F(ManagedFilesTest, AFileWhereTheCommandsFolderBelongsIsToldInWordsAndKept)
{
    managedWrite(commands, "theirs");
    EXPECT_EQ(failureOf([&] { ManagedFiles::sync(project); }),
        "The folder .claude/commands could not be made: a file stands in its place.");
    EXPECT_EQ(managedRead(commands), "theirs");
}

} // namespace
} // namespace quorl::testing
