#include "core/files/file_access.h"
#include "core/text/utf8_text.h"
#include "governance/governance_store.h"
#include "support/failure_of.h"

#include <QTemporaryDir>

#include <cstdlib>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::failureOf;

class GovernanceFileOperationsTest : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    fs::path root = fs::weakly_canonical(fs::path(temporary.path().toStdString()));
    fs::path project = root / "shop";
    GovernanceStore patterns{project, GovernanceKind::patterns};
    GovernanceStore principles{project, GovernanceKind::principles};

    GovernanceFileOperationsTest() { fs::create_directories(project); }

    GovernanceItem principle(const std::string &file, const std::string &frontmatter, const std::string &body = "Body")
    {
        writeFileAtomically(project / "docs" / file, "---\n" + frontmatter + "\n---\n" + body + "\n");
        for (const GovernanceItem &item : principles.list().items)
            if (item.url.filename() == file)
                return item;
        ADD_FAILURE() << file << " is not listed";
        return {};
    }

    std::string readmeText() const { return readWholeFile(project / "README.md"); }
};

TEST_F(GovernanceFileOperationsTest, RenameKeepsOrMovesTheFile)
{
    const GovernanceItem item = principle("error-handling.md", "# note\nname: Error handling\nowner: me\nversion: 3");
    const GovernanceItem same = principles.rename(item, "Error Handling!");
    EXPECT_EQ(same.url, item.url);
    EXPECT_EQ(same.name, "Error Handling!");
    EXPECT_EQ(same.version, 3);

    const GovernanceItem moved = principles.rename(same, "Plain errors");
    EXPECT_EQ(moved.url, project / "docs/plain-errors.md");
    EXPECT_FALSE(fs::exists(item.url));
    EXPECT_EQ(moved.version, 3);
    EXPECT_EQ(moved.content, "Body");
    EXPECT_EQ(readWholeFile(moved.url), "---\nname: Plain errors\nowner: me\nversion: 3\n---\n\nBody\n");

    principle("taken.md", "name: Taken");
    EXPECT_EQ(failureOf([&] { principles.rename(moved, "Taken"); }),
              "A file with that name already exists. Choose another name.");
    EXPECT_EQ(failureOf([&] { principles.rename(moved, "  \n"); }), "Enter a name.");
    EXPECT_TRUE(fs::exists(moved.url));
}

TEST_F(GovernanceFileOperationsTest, RenameRefusesALinkedPatternAChangedFileAndAnOversizedResult)
{
    writeFileAtomically(project / ".quorl/patterns/linked.md", "---\nname: Linked\nregistryId: r1\n---\nA\n");
    const GovernanceItem linked = patterns.list().items.at(0);
    EXPECT_EQ(failureOf([&] { patterns.rename(linked, ""); }), "Only the author can rename a linked pattern.");

    const GovernanceItem changed = principle("changed.md", "name: Changed");
    writeFileAtomically(changed.url, "---\nname: Changed\n---\nother\n");
    EXPECT_EQ(failureOf([&] { principles.rename(changed, "New"); }),
              "This file changed on disk. Reload and review it before continuing.");

    // Flow style in the file is short; the writer's block form of the same
    // list is longer and would pass the limit.
    std::string list = "tags: [";
    while (list.size() < GovernanceStore::fileSizeLimit - 200'000)
        list += "aaaaaaaa,";
    list += "a]";
    const GovernanceItem large = principle("large.md", "name: Large\n" + list, "");
    ASSERT_EQ(large.name, "Large");
    EXPECT_EQ(failureOf([&] { principles.rename(large, "Larger"); }), "This document exceeds the 2 MB editing limit.");
    EXPECT_TRUE(fs::exists(large.url));
    EXPECT_FALSE(fs::exists(project / "docs/larger.md"));
}

TEST_F(GovernanceFileOperationsTest, TrashMovesTheFileToTheTrashUnlessItChanged)
{
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    fs::create_directories(root / "data");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((root / "data").string()));
    const GovernanceItem item = principle("gone.md", "name: Gone");
    const GovernanceItem changed = principle("changed.md", "name: Changed");
    writeFileAtomically(changed.url, "edited");
    const fs::path inTrash = principles.trash(item);
    EXPECT_FALSE(fs::exists(item.url));
    EXPECT_TRUE(fs::exists(inTrash));
    EXPECT_TRUE(inTrash.string().starts_with((root / "data/Trash/files").string())) << inTrash;
    EXPECT_EQ(failureOf([&] { principles.trash(changed); }),
              "This file changed on disk. Reload and review it before continuing.");
    EXPECT_TRUE(fs::exists(changed.url));
    EXPECT_EQ(failureOf([&] { patterns.trash(changed); }), "This file is no longer in the selected library.");
    qputenv("XDG_DATA_HOME", dataHome);
}

// The Trash keeps a file's name with ".trashinfo" added, and "-0001" and
// on when a file of that name is there already. A name the Trash cannot
// keep so (a name of 84 letters of a script of three bytes each, as a slug
// may be) had the platform's trash operation try one new name after
// another for ever; it is refused, and the file stays.
TEST_F(GovernanceFileOperationsTest, AFileNamedTooLongForTheTrashStaysWithItsReason)
{
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    fs::create_directories(root / "data");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((root / "data").string()));
    struct Case {
        std::string stem;
        bool kept;
    };
    const Case cases[] = {
        {std::string(237, 'a'), true},
        {std::string(237, 'a'), true},
        {std::string(238, 'b'), false},
        {std::string(252, 'c'), false},
    };
    for (const Case &example : cases) {
        SCOPED_TRACE(example.stem.size());
        const GovernanceItem item = principle(example.stem + ".md", "name: Long");
        if (example.kept) {
            EXPECT_TRUE(fs::exists(principles.trash(item)));
            EXPECT_FALSE(fs::exists(item.url));
        } else {
            EXPECT_EQ(failureOf([&] { principles.trash(item); }),
                      "The file could not be moved to the Trash: its name is too long for the Trash to keep. Give "
                      "it a shorter name first.");
            EXPECT_TRUE(fs::exists(item.url));
        }
    }
    qputenv("XDG_DATA_HOME", dataHome);
}

// The platform's trash takes the path as text, so a name whose bytes are
// not UTF-8 named another file, and the failure said nothing of why.
TEST_F(GovernanceFileOperationsTest, AFileNamedInBytesThatAreNotUtf8StaysWithItsReason)
{
    const GovernanceItem item = principle("bad\xff-name.md", "name: Odd");
    EXPECT_EQ(failureOf([&] { principles.trash(item); }),
              "The file could not be moved to the Trash: its name is not UTF-8 text. Give it another name first.");
    EXPECT_TRUE(fs::exists(item.url));
}

TEST_F(GovernanceFileOperationsTest, TheReadmeTableOfTheShopExample)
{
    principles.syncReadme();
    EXPECT_FALSE(fs::exists(project / "README.md"));
    principle("plain-errors.md", "name: Plain errors\ndescription: 'Say what failed | and what was kept'");
    principles.syncReadme();
    EXPECT_EQ(readmeText(), "# shop\n"
                            "\n"
                            "<!-- quorl:docs-start -->\n"
                            "## Principles\n"
                            "\n"
                            "| Principle | Description |\n"
                            "| --- | --- |\n"
                            "| [Plain errors](docs/plain-errors.md) | Say what failed \\| and what was kept |\n"
                            "<!-- quorl:docs-end -->\n");
}

TEST_F(GovernanceFileOperationsTest, ThePersonsTextAroundTheTableStaysByteForByte)
{
    const std::string before = "# Shop\r\n\nIntro with ünïcode.\n\n<!-- quorl:docs-start -->\nold\n";
    const std::string after = "<!-- quorl:docs-end -->\n\n## Mine\nKept  \n\n\n";
    writeFileAtomically(project / "README.md", before + after);
    principle("naming (2024).md", "name: '[Naming]'\ndescription: \"two\\nlines\"");
    for (int sync = 0; sync < 3; ++sync) {
        principles.syncReadme();
        const std::string text = readmeText();
        EXPECT_TRUE(text.starts_with(before.substr(0, before.size() - 4))) << text;
        EXPECT_TRUE(text.ends_with(after)) << text;
        EXPECT_NE(text.find("| [\\[Naming\\]](docs/naming%20%282024%29.md) | two lines |"), std::string::npos) << text;
    }
    // An unchanged table writes nothing.
    const fs::file_time_type written = fs::last_write_time(project / "README.md");
    fs::last_write_time(project / "README.md", written - std::chrono::hours(1));
    principles.syncReadme();
    EXPECT_EQ(fs::last_write_time(project / "README.md"), written - std::chrono::hours(1));
}

// Markdown ends a line at a carriage return as at a line feed: either one
// inside a cell would end the table's row there.
TEST_F(GovernanceFileOperationsTest, EveryLineEndOfANameOrDescriptionStaysInsideItsCell)
{
    principle("ends.md", "name: \"Line\\rends\"\ndescription: \"cr\\rcrlf\\r\\nlf\\nend\"");
    principles.syncReadme();
    const std::string text = readmeText();
    EXPECT_NE(text.find("| [Line ends](docs/ends.md) | cr crlf  lf end |\n"), std::string::npos) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos) << text;
}

// A file or project folder named in another encoding than UTF-8 (a Latin-1
// "é" here) gives the table and the title a name Quorl writes as UTF-8: its
// bytes as they are would make the README no UTF-8 text, which every later
// sync then refuses to rewrite.
TEST_F(GovernanceFileOperationsTest, ANameThatIsNoUTF8LeavesTheReadmeUTF8Text)
{
    writeFileAtomically(project / "docs" / "caf\xE9.md", "Body\n");
    principles.syncReadme();
    EXPECT_TRUE(isValidUTF8(readmeText())) << readmeText();
    EXPECT_NE(readmeText().find("| [caf\uFFFD](docs/caf%E9.md) |  |"), std::string::npos) << readmeText();
    EXPECT_EQ(failureOf([&] { principles.syncReadme(); }), "");

    const fs::path odd = root / "caf\xE9";
    writeFileAtomically(odd / "docs" / "one.md", "---\nname: One\n---\nBody\n");
    GovernanceStore(odd, GovernanceKind::principles).syncReadme();
    const std::string text = readWholeFile(odd / "README.md");
    EXPECT_TRUE(text.starts_with("# caf\uFFFD\n")) << text;
    EXPECT_TRUE(isValidUTF8(text)) << text;
}

TEST_F(GovernanceFileOperationsTest, AReadmeThatCannotBeRewrittenIsLeftAsItWas)
{
    const std::string markers = "The README contains incomplete or duplicated Quorl markers. Repair those markers "
                                "and retry; the README was not changed.";
    principle("one.md", "name: One");
    for (const std::string text : {"<!-- quorl:docs-start -->\n", "<!-- quorl:docs-end -->\n<!-- quorl:docs-start -->\n",
                                   "<!-- quorl:docs-start --><!-- quorl:docs-start -->\n<!-- quorl:docs-end -->"}) {
        writeFileAtomically(project / "README.md", text);
        EXPECT_EQ(failureOf([&] { principles.syncReadme(); }), markers) << text;
        EXPECT_EQ(readmeText(), text);
    }

    const std::string invalid = "# Shop\n\xFF odd byte\n";
    writeFileAtomically(project / "README.md", invalid);
    EXPECT_NE(failureOf([&] { principles.syncReadme(); }), "");
    EXPECT_EQ(readmeText(), invalid);

    // A description holding the end marker cannot break later syncs.
    fs::remove(project / "README.md");
    principle("two.md", "name: Two\ndescription: 'see <!-- quorl:docs-end -->'");
    principles.syncReadme();
    principles.syncReadme();
    EXPECT_NE(readmeText().find("see &lt;!-- quorl:docs-end -->"), std::string::npos);

    writeFileAtomically(project / "docs/broken.md", "---\nname: [\n---\n");
    EXPECT_EQ(failureOf([&] { principles.syncReadme(); }),
              "Principles saved, but README cannot be refreshed while library files are unreadable.");
}

TEST_F(GovernanceFileOperationsTest, AProjectWithALowerCaseReadmeGetsNoSecondOne)
{
    writeFileAtomically(project / "readme.md", "# shop\n");
    principle("one.md", "name: One");
    principles.syncReadme();
    EXPECT_FALSE(fs::exists(project / "README.md"));
    EXPECT_NE(readWholeFile(project / "readme.md").find("| [One](docs/one.md) |  |"), std::string::npos);

    fs::remove(project / "readme.md");
    writeFileAtomically(project / "real.md", "# real\n");
    fs::create_symlink(project / "real.md", project / "README.md");
    EXPECT_EQ(failureOf([&] { principles.syncReadme(); }),
              "Open the original file instead of editing through a symbolic link.");
}

} // namespace
} // namespace quorl
