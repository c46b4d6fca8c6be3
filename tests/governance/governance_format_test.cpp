#include "core/files/file_access.h"
#include "core/json/yaml_value.h"
#include "governance/governance_file_parts.h"
#include "governance/governance_store.h"
#include "support/failure_of.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::failureOf;

QByteArray bytesOf(const std::string &text)
{
    return QByteArray::fromStdString(text);
}

GovernanceItem parsed(const std::string &text, GovernanceKind kind = GovernanceKind::patterns)
{
    return GovernanceStore::parse(bytesOf(text), "/p/.quorl/patterns/doc.md", kind, "");
}

std::string parseFailure(const std::string &text)
{
    return failureOf([&] { parsed(text); });
}

TEST(GovernanceFormatTest, ScalarsMustHaveTheirTypes)
{
    struct Case {
        const char *frontmatter;
        const char *failure;
    };
    const Case cases[] = {
        {"name: 42", "name must be text."},
        {"name: yes", "name must be text."},
        {"name: true", "name must be text."},
        {"description:", "description must be text."},
        {"visibility: 2026-01-02", "visibility must be text."},
        {"categories: [a, 2]", "categories must be a list of strings."},
        {"tags: a", "tags must be a list of strings."},
        {"matchCriteria: [a]", "Match criteria must contain named fields."},
        {"matchCriteria: {globs: [1]}", "Match globs must be a list of strings."},
        {"matchCriteria: {contentMatch: x}", "Match contentMatch must be a list of strings."},
        {"version: 0", "Version must be a positive integer."},
        {"version: -3", "Version must be a positive integer."},
        {"version: \"3\"", "Version must be a positive integer."},
        {"version: 2.5", "Version must be a positive integer."},
        {"version: 9223372036854775807", "Version must be a positive integer."},
        {"version: 9223372036854775806", ""},
        {"version: 0x1F", ""},
        {"name: '42'\ncategories: []", ""},
        {"- a\n- b", "Frontmatter must contain named fields."},
        {"just text", "Frontmatter must contain named fields."},
        {"1: a", "Frontmatter must contain named fields."},
    };
    for (const Case &example : cases)
        EXPECT_EQ(parseFailure(std::string("---\n") + example.frontmatter + "\n---\nBody"), example.failure)
            << example.frontmatter;
    EXPECT_EQ(parsed("---\nversion: 9223372036854775806\n---\n").version, 9223372036854775806);
    EXPECT_EQ(parsed("---\nversion: 0x1F\n---\n").version, 31);
}

TEST(GovernanceFormatTest, ExplainsAYAMLErrorAtItsLineInTheFile)
{
    EXPECT_EQ(parseFailure("---\nname: x\nmatch: files: all\n---\nBody"),
              "The front matter is not valid YAML at line 3, column 13: mapping values are not allowed in this "
              "context. A value with a colon in it must be in quotes.");
    EXPECT_EQ(parseFailure("---\nname: x\n"), "YAML frontmatter is missing its closing --- line.");
}

TEST(GovernanceFormatTest, AFileWithoutFrontmatterReadsWithEveryDefault)
{
    const GovernanceItem item = parsed("\n  # Title\n\nText\n\n---\nmore\n");
    EXPECT_EQ(item.name, "doc");
    EXPECT_EQ(item.version, 1);
    EXPECT_EQ(item.visibility, "public");
    EXPECT_EQ(item.content, "# Title\n\nText\n\n---\nmore");
    EXPECT_EQ(parsed("---\n---\nBody").name, "doc");
    EXPECT_EQ(parsed("---\nname: ''\n---\nBody").name, "doc");
    EXPECT_EQ(parsed("---\nname: '  '\n---\nBody").name, "  ");
    EXPECT_FALSE(parsed("---\nregistryId: ''\n---\n").registryID);
}

TEST(GovernanceFormatTest, AByteOrderMarkCRLFAndSpacedDelimitersReadTheSameFrontmatter)
{
    const GovernanceItem plain = parsed("---\nname: Same\nversion: 4\n---\nOne\ntwo\n");
    for (const std::string text : {"\xEF\xBB\xBF---\nname: Same\nversion: 4\n---\nOne\ntwo\n",
                                   "---\r\nname: Same\r\nversion: 4\r\n---\r\nOne\r\ntwo\r\n",
                                   "  ---  \nname: Same\nversion: 4\n --- \nOne\ntwo\n"}) {
        const GovernanceItem item = parsed(text);
        EXPECT_EQ(item.name, "Same");
        EXPECT_EQ(item.version, 4);
    }
    EXPECT_EQ(parsed("---\r\nname: Same\r\n---\r\nOne\r\ntwo\r\n").content, "One\r\ntwo");
    EXPECT_EQ(plain.content, "One\ntwo");
    // A rule later in the body is no delimiter once the frontmatter is closed.
    EXPECT_EQ(parsed("---\nname: x\n---\nA\n---\nB").content, "A\n---\nB");
}

TEST(GovernanceFormatTest, TheSizeLimitIsTwoMebibytesExactly)
{
    std::string text = "---\nname: big\n---\n";
    text.append(GovernanceStore::fileSizeLimit - text.size(), 'x');
    EXPECT_EQ(parseFailure(text), "");
    EXPECT_EQ(parseFailure(text + "x"), "Expected a UTF-8 Markdown file smaller than 2 MB.");
    EXPECT_EQ(parseFailure("---\nname: \xFF\n---\n"), "Expected a UTF-8 Markdown file smaller than 2 MB.");
}

TEST(GovernanceFormatTest, OlderKeysAndTheDraftAreRead)
{
    const GovernanceItem item = parsed("---\nglobs: [old/**]\ntags: [a, b]\n"
                                       "matchCriteria:\n  contentMatch: [' x ', y]\n---\nBody");
    EXPECT_EQ(item.globs, std::vector<std::string>{"old/**"});
    EXPECT_EQ(item.categories, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(item.contentMatchCount, 2);
    const GovernanceDraft draft(item);
    EXPECT_EQ(draft.globs, "old/**");
    EXPECT_EQ(draft.categories, "a, b");
    EXPECT_EQ(draft.contentMatch, " x \ny");
    EXPECT_EQ(parsed("---\nglobs: [old/**]\nmatchCriteria: {globs: []}\n---\n").globs, std::vector<std::string>{});
}

class GovernanceSaveTest : public ::testing::Test {
protected:
    QTemporaryDir temporary;
    fs::path project = fs::path(temporary.path().toStdString()) / "shop";
    GovernanceStore patterns{project, GovernanceKind::patterns};
    GovernanceStore principles{project, GovernanceKind::principles};

    GovernanceSaveTest() { fs::create_directories(project); }

    GovernanceItem write(const GovernanceStore &store, const std::string &relative, const std::string &text)
    {
        const fs::path file = project / relative;
        writeFileAtomically(file, text);
        return GovernanceStore::parse(bytesOf(text), fs::weakly_canonical(file), store.kind(), "");
    }
};

TEST_F(GovernanceSaveTest, ANewPatternIsWrittenByteForByte)
{
    GovernanceDraft draft;
    draft.name = "Error handling";
    draft.summary = "How errors travel: from throw to the person";
    draft.match = "Source files";
    draft.globs = "src/**\n*.md";
    draft.contentMatch = "logger.error";
    draft.categories = "quality:errors";
    draft.content = "Throw errors with one sentence.";
    const GovernanceItem saved = patterns.save(draft, std::nullopt);
    const fs::path file = fs::weakly_canonical(project / ".quorl/patterns/error-handling.md");
    const std::string expected = "---\n"
                                 "categories:\n"
                                 "- quality:errors\n"
                                 "description: 'How errors travel: from throw to the person'\n"
                                 "match: Source files\n"
                                 "matchCriteria:\n"
                                 "  contentMatch:\n"
                                 "  - logger.error\n"
                                 "  globs:\n"
                                 "  - src/**\n"
                                 "  - '*.md'\n"
                                 "name: Error handling\n"
                                 "version: 1\n"
                                 "---\n"
                                 "\n"
                                 "Throw errors with one sentence.\n";
    EXPECT_EQ(readWholeFile(file), expected);
    EXPECT_EQ(saved, GovernanceStore::parse(bytesOf(expected), file, GovernanceKind::patterns, ""));
    EXPECT_EQ(GovernanceDraft(saved), draft);

    // Saving it again as new never replaces the file of the same name.
    EXPECT_THROW(patterns.save(draft, std::nullopt), std::system_error);
    EXPECT_EQ(readWholeFile(file), expected);
}

TEST_F(GovernanceSaveTest, MergesTheDraftKeepingUnknownKeysAndDroppingOlderOnes)
{
    const GovernanceItem item = write(patterns, ".quorl/patterns/doc.md",
                                      "---\n# a comment\nowner: team\nname: Doc\nglobs: [old/**]\ntags: [t]\n"
                                      "matchCriteria: {extra: 1}\n---\nBody\n");
    GovernanceDraft draft(item);
    draft.globs = "  a/**  \n\n b/* \r\n";
    draft.contentMatch = " spaced \n\nnext\r";
    draft.categories = " one ,, two ";
    const GovernanceItem saved = patterns.save(draft, item);
    EXPECT_EQ(saved.globs, (std::vector<std::string>{"a/**", "b/*"}));
    const YAMLValue metadata = GovernanceStore::parts(saved.source).metadata;
    EXPECT_EQ(metadata.find("owner")->text, "team");
    EXPECT_EQ(metadata.find("globs"), nullptr);
    EXPECT_EQ(metadata.find("tags"), nullptr);
    EXPECT_EQ(metadata.find("matchCriteria")->find("extra")->integer, 1);
    EXPECT_EQ(metadata.find("matchCriteria")->find("contentMatch")->items.size(), 2u);
    EXPECT_EQ(GovernanceDraft(saved).contentMatch, " spaced \nnext\r");
    EXPECT_EQ(saved.categories, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(saved.source.indexOf("comment"), -1);
    EXPECT_EQ(bytesOf(readWholeFile(saved.url)), saved.source);

    GovernanceDraft emptied(saved);
    emptied.content = "";
    emptied.globs = "";
    emptied.contentMatch = "";
    const GovernanceItem bare = patterns.save(emptied, saved);
    EXPECT_TRUE(bare.source.endsWith("---\n\n\n"));
    EXPECT_EQ(GovernanceStore::parts(bare.source).metadata.find("matchCriteria")->find("globs"), nullptr);
}

TEST_F(GovernanceSaveTest, APrinciplesVersionCountsChangedWordsOnly)
{
    const GovernanceItem item = write(principles, "docs/small.md",
                                      "---\nname: Small steps\ncategories: [kept]\ntags: [too]\n---\nBody\n");
    GovernanceDraft draft(item);
    draft.content = "\n\nBody\n\n";
    draft.categories = "ignored";
    const GovernanceItem same = principles.save(draft, item);
    EXPECT_EQ(same.version, 1);
    EXPECT_EQ(same.categories, std::vector<std::string>{"kept"});
    EXPECT_NE(GovernanceStore::parts(same.source).metadata.find("tags"), nullptr);
    draft.content = "Body changed";
    EXPECT_EQ(principles.save(draft, same).version, 2);

    const GovernanceItem pattern = write(patterns, ".quorl/patterns/p.md", "---\nname: P\nversion: 3\n---\nA\n");
    GovernanceDraft patternDraft(pattern);
    patternDraft.content = "B";
    EXPECT_EQ(patterns.save(patternDraft, pattern).version, 3);
}

TEST_F(GovernanceSaveTest, RefusesWhatItMustNotWrite)
{
    const GovernanceItem linked =
        write(patterns, ".quorl/patterns/linked.md", "---\nname: Linked\nregistryId: reg-1\n---\nA\n");
    GovernanceDraft draft(linked);
    EXPECT_EQ(failureOf([&] { patterns.save(draft, linked); }),
              "Sign in as the author before editing this registry pattern, or make an independent local copy.");
    EXPECT_EQ(failureOf([&] { patterns.save(draft, linked, std::nullopt, "reg-1"); }), "");

    GovernanceDraft unnamed;
    unnamed.name = " \n";
    EXPECT_EQ(failureOf([&] { principles.save(unnamed, std::nullopt); }), "Give this principle a name.");

    const GovernanceItem elsewhere = write(patterns, "other/x.md", "---\nname: X\n---\nA\n");
    EXPECT_EQ(failureOf([&] { patterns.save(GovernanceDraft(elsewhere), elsewhere); }),
              "This file no longer belongs to this library.");

    const GovernanceItem changed = write(patterns, ".quorl/patterns/changed.md", "---\nname: C\n---\nA\n");
    writeFileAtomically(changed.url, "---\nname: C\n---\nsomeone else\n");
    EXPECT_EQ(failureOf([&] { patterns.save(GovernanceDraft(changed), changed); }),
              "This file changed on disk. Reload and review it before continuing.");
    EXPECT_EQ(readWholeFile(changed.url), "---\nname: C\n---\nsomeone else\n");

    GovernanceDraft huge;
    huge.name = "Huge";
    huge.content = std::string(GovernanceStore::fileSizeLimit, 'x');
    EXPECT_EQ(failureOf([&] { patterns.save(huge, std::nullopt); }), "This document exceeds the 2 MB editing limit.");
}

TEST_F(GovernanceSaveTest, AnEditOfTheBodyAloneKeepsTheFileWhereItIsAndItsNameAsItWas)
{
    struct Case {
        const char *file;
        const char *text;
    };
    // The name key's text, none when the file has no such key.
    const auto nameLine = [](const GovernanceItem &item) -> std::optional<std::string> {
        const YAMLValue metadata = GovernanceStore::parts(item.source).metadata;
        const YAMLValue *name = metadata.find("name");
        return name ? std::optional(name->text) : std::nullopt;
    };
    const Case cases[] = {
        {"bad\xFF" "name.md", "x"},
        {"spaced.md", "---\nname: ' Spaced '\n---\nA\n"},
        {" lead.md", "A\n"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.file);
        const GovernanceItem item = write(patterns, std::string(".quorl/patterns/") + each.file, each.text);
        GovernanceDraft draft(item);
        draft.content += " more text";
        const GovernanceItem saved = patterns.save(draft, item);
        EXPECT_EQ(saved.url, item.url);
        EXPECT_EQ(saved.name, item.name);
        EXPECT_EQ(saved.content, item.content + " more text");
        EXPECT_EQ(bytesOf(readWholeFile(saved.url)), saved.source);
        EXPECT_EQ(nameLine(saved), nameLine(item));
        fs::remove(saved.url);
        EXPECT_TRUE(fs::is_empty(saved.url.parent_path()));
    }

    // A name the person did change still moves the file.
    const GovernanceItem spaced = write(patterns, ".quorl/patterns/spaced.md", "---\nname: ' Spaced '\n---\nA\n");
    GovernanceDraft renamed(spaced);
    renamed.name = " Renamed ";
    const GovernanceItem moved = patterns.save(renamed, spaced);
    EXPECT_EQ(moved.url.filename(), "renamed.md");
    EXPECT_EQ(moved.name, "Renamed");
    EXPECT_FALSE(fs::exists(spaced.url));
}

TEST_F(GovernanceSaveTest, ANewDocumentIsRefusedOnceTheProjectFolderIsGone)
{
    fs::remove_all(project);
    GovernanceDraft draft;
    draft.name = "Ghost";
    EXPECT_EQ(failureOf([&] { patterns.save(draft, std::nullopt); }),
              "The project folder " + project.string() + " no longer exists, so the pattern was not created.");
    EXPECT_EQ(failureOf([&] { principles.save(draft, std::nullopt); }),
              "The project folder " + project.string() + " no longer exists, so the principle was not created.");
    EXPECT_FALSE(fs::exists(project));

    // Inside a project that is there, the library's own folder is made.
    fs::create_directories(project);
    EXPECT_EQ(patterns.save(draft, std::nullopt).url.filename(), "ghost.md");
}

// A file where the library's folder belongs is said in words, not in the
// file system library's own.
TEST_F(GovernanceSaveTest, ANewDocumentWhoseLibraryFolderIsAFileSaysSo)
{
    writeFileAtomically(project / "docs", "a file, not a folder\n");
    fs::create_directories(project / ".quorl");
    writeFileAtomically(project / ".quorl/patterns", "");
    GovernanceDraft draft;
    draft.name = "Lost";
    EXPECT_EQ(failureOf([&] { principles.save(draft, std::nullopt); }),
              "The principles folder " + (project / "docs").string() +
                  " could not be made: Not a directory.");
    EXPECT_EQ(failureOf([&] { patterns.save(draft, std::nullopt); }),
              "The patterns folder " + (project / ".quorl/patterns").string() +
                  " could not be made: Not a directory.");
    EXPECT_EQ(readWholeFile(project / "docs"), "a file, not a folder\n");
}

TEST_F(GovernanceSaveTest, ANewNameMovesTheFileAndBasedOnMarksOnlyANewPattern)
{
    const GovernanceItem item = write(patterns, ".quorl/patterns/old.md", "---\nname: Old\n---\nA\n");
    GovernanceDraft draft(item);
    draft.name = "New name";
    const GovernanceItem moved = patterns.save(draft, item, "reg-9");
    EXPECT_EQ(moved.url.filename(), "new-name.md");
    EXPECT_FALSE(fs::exists(item.url));
    EXPECT_EQ(GovernanceStore::parts(moved.source).metadata.find("basedOn"), nullptr);

    GovernanceDraft copy(moved);
    copy.name = "New name copy";
    const GovernanceItem copied = patterns.save(copy, std::nullopt, "reg-9");
    EXPECT_EQ(GovernanceStore::parts(copied.source).metadata.find("basedOn")->text, "reg-9");
    EXPECT_EQ(GovernanceStore::parts(principles.save(copy, std::nullopt, "reg-9").source).metadata.find("basedOn"),
              nullptr);

    // A move onto a name that is taken leaves both files as they were.
    GovernanceDraft clash(moved);
    clash.name = "New name copy";
    EXPECT_THROW(patterns.save(clash, moved), std::system_error);
    EXPECT_TRUE(fs::exists(moved.url));
    EXPECT_EQ(bytesOf(readWholeFile(copied.url)), copied.source);
}

} // namespace
} // namespace quorl
