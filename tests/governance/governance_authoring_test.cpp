#include "governance/governance_authoring.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

const std::string patternProperties =
    "Frontmatter properties you set:\n"
    "- `description`: one line saying what the pattern is.\n"
    "- `match`: one line, in words, saying which code it applies to.\n"
    "- `matchCriteria.globs`: the globs that pick out this project's files a reviewer should check against it (and "
    "`matchCriteria.contentMatch` strings when a path alone cannot tell).\n"
    "- `categories`: the one to three of these ids that fit: data:models, data:validation, data:serialisation, "
    "data:pagination, data:caching, frontend:async-handling, frontend:error-handling, frontend:state-management, "
    "frontend:forms, frontend:ui-conventions, frontend:component-demos, frontend:routing, backend:api-design, "
    "backend:authentication, backend:authorisation, backend:error-handling, backend:background-jobs, "
    "quality:e2e-testing, quality:unit-testing, quality:linting, quality:ci-cd, ops:environment, ops:logging, "
    "ops:observability, ops:error-reporting, architecture:repo-structure, architecture:dependencies, "
    "architecture:code-organisation, architecture:documentation.\n"
    "Leave `name`, `version`, `registryId`, `lastSyncedHash` and anything else as they are; the version is the "
    "registry's to bump.";

const std::string patternRules =
    "Quorl's rules for a reusable pattern:\n"
    "- Portable and codebase-agnostic: another team could adopt the file verbatim. It never names this project, its "
    "domain, its modules or its people. If part of it is specific to this codebase, that part belongs in a project "
    "principle; say so instead of keeping it.\n"
    "- A philosophy, not a rulebook: a small, well-understood idea the code demonstrably follows. Lead with the "
    "idea and why it exists: what building this way solves and what goes wrong without it, so a reader can apply it "
    "to code this file never imagined. No exhaustive reference material, no restating what the code already says.\n"
    "- About the idea, not lines of code: code changes and technology moves on. A snippet appears only as an "
    "illustration, never as the thing to copy.\n"
    "- Checkable, not a script: say what following it looks like clearly enough that a reviewer reading a diff can "
    "tell. Keep \"must\" and \"never\" for where there is truly no room, each with its reason.";

const std::string principleProperties =
    "Frontmatter properties you set:\n"
    "- `description`: one line saying what the principle is.\n"
    "- `match`: one line, in words, saying which code it covers.\n"
    "- `matchCriteria.globs`: the globs that pick out the files it covers.\n"
    "Leave `name` and anything else as they are; add one to `version` whenever you change the body.";

const std::string principleRules =
    "Quorl's rules for a project principle:\n"
    "- It says what this codebase holds true: a bespoke concept, classification or domain philosophy, explained well "
    "enough that an agent builds by it without being told again. Lead with the idea and why this codebase holds it. "
    "Implementation detail only where it makes the concept understood, never as reference documentation for the "
    "logic itself: code changes, and the principle should still be true after it does.\n"
    "- If a part of it would hold for any codebase, it is a reusable pattern, not a principle; say so rather than "
    "keeping it.\n"
    "- Short, concrete, and checkable: a reviewer reading a diff should be able to say whether it follows the idea.";

std::string expectedStanding(const std::string &path, const std::string &what, const std::string &word,
                             const std::string &properties, const std::string &rules)
{
    return "# This conversation writes one Quorl document\n"
           "\n"
           "You are working with the person on one "
           + what + ": the file `" + path
           + "` in this project. Quorl shows that file beside this conversation, locks it while you work, and "
             "reloads it when you finish, so the file is the only place your work appears. Nothing you say here "
             "changes the document; only editing the file does.\n"
             "\n"
             "- Whatever the person asks for here is about that document. Write it, or make the change, by editing `"
           + path
           + "` directly. Read the file first on every turn: the person edits it too, and their edits stand unless "
             "they ask you to change them.\n"
             "- Read this project's code for where the idea shows before you write; do not ask for what the code can "
             "tell you.\n"
             "- Never put the document's text in your reply in place of writing the file. Reply in a few lines: what "
             "you wrote or changed, and anything you left out and where it belongs.\n"
             "- Write only this file. Do not create, edit or rename any other pattern or principle, and do not use "
             "the `/create-pattern` or `/create-principle` commands: this conversation replaces them.\n"
             "- If the file has no body yet and the person describes something its name does not fit, write what "
             "they asked for into this file and tell them the name no longer fits (they can rename it from the "
             "document's menu). If the file already has a body and they ask for a different document, say that a "
             "new one starts from New "
           + word
           + " and leave this one alone.\n"
             "- The frontmatter is YAML between `---` lines at the top; keep it valid, and keep the body Markdown.\n"
             "- Do not commit. The person reviews what you wrote beside this conversation and commits the file from "
             "there.\n"
             "\n"
           + properties + "\n\n" + rules;
}

GovernanceItem authoringItem(fs::path url, GovernanceKind kind, std::string name)
{
    GovernanceItem item;
    item.url = std::move(url);
    item.kind = kind;
    item.name = std::move(name);
    return item;
}

TEST(GovernanceAuthoringTest, TheStandingTakesItsKindFromThePathPrefix)
{
    struct Case {
        std::string document;
        std::string what;
        std::string word;
        const std::string &properties;
        const std::string &rules;
    };
    const Case cases[] = {
        {".quorl/patterns/naming.md", "reusable pattern", "pattern", patternProperties, patternRules},
        {"docs/money.md", "project principle", "principle", principleProperties, principleRules},
        // A pattern library kept in another folder reads as principles: only
        // the path reaches the standing.
        {"governance/patterns/naming.md", "project principle", "principle", principleProperties, principleRules},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.document);
        EXPECT_EQ(GovernanceAuthoring::standing(test.document),
                  expectedStanding(test.document, test.what, test.word, test.properties, test.rules));
    }
}

TEST(GovernanceAuthoringTest, TheOpeningTextTrimsTheBriefAndNamesTheFile)
{
    const fs::path project = "/work/site";
    const std::string brief = "\n\n  Keep money in integer cents.\n  Never floats.  \n\t\n";
    const std::string body =
        "\n\nWhat it should capture, in the person's words:\n\nKeep money in integer cents.\n  Never floats.\n\n"
        "Read this codebase for where the idea already shows and how it is actually followed, then write the file in "
        "one go: the body, and the frontmatter properties listed below. Do not ask for anything you can settle from "
        "the code; ask only when the brief could mean two different documents. Finish with a few lines on what you "
        "wrote, where in the code you found it, and anything you left out and where it belongs instead.\n\n";
    EXPECT_EQ(GovernanceAuthoring::create(
                  authoringItem(project / ".quorl/patterns/money.md", GovernanceKind::patterns, "Money"), project, brief),
              "Write the pattern \u201CMoney\u201D at `.quorl/patterns/money.md`. The file exists with its name and "
              "nothing else."
                  + body + patternProperties + "\n\n" + patternRules);
    EXPECT_EQ(GovernanceAuthoring::create(
                  authoringItem(project / "docs/cents.md", GovernanceKind::principles, " Cents "), project, brief),
              "Write the principle \u201C Cents \u201D at `docs/cents.md`. The file exists with its name and nothing "
              "else."
                  + body + principleProperties + "\n\n" + principleRules);
}

TEST(GovernanceAuthoringTest, OnlyAPatternsCriteriaAskForContentMatches)
{
    const fs::path project = "/work/site";
    EXPECT_EQ(GovernanceAuthoring::criteria(
                  authoringItem(project / ".quorl/patterns/money.md", GovernanceKind::patterns, "Money"), project),
              "Work out where the pattern at `.quorl/patterns/money.md` applies: read it, look at this project's "
              "files, and decide which files a reviewer should check against it. Write `matchCriteria.globs` (and "
              "`contentMatch` strings where a path alone cannot tell) into the file's frontmatter, keep a one-line "
              "`match` in words, and change nothing else. Then list the globs you chose, roughly how many files each "
              "matches, and any file you were unsure about.");
    EXPECT_EQ(GovernanceAuthoring::criteria(
                  authoringItem(project / "docs/cents.md", GovernanceKind::principles, "Cents"), project),
              "Work out where the principle at `docs/cents.md` applies: read it, look at this project's files, and "
              "decide which files a reviewer should check against it. Write `matchCriteria.globs` into the file's "
              "frontmatter, keep a one-line `match` in words, and change nothing else. Then list the globs you "
              "chose, roughly how many files each matches, and any file you were unsure about.");
}

TEST(GovernanceAuthoringTest, TheDocumentPathIsRelativeToTheProjectHoweverItIsWritten)
{
    struct Case {
        fs::path project;
        fs::path file;
        std::string expected;
    };
    const Case cases[] = {
        {"/work/site", "/work/site/.quorl/patterns/money.md", ".quorl/patterns/money.md"},
        {"/work/site/", "/work/site/docs/cents.md", "docs/cents.md"},
        {"/work/./other/../site", "/work/site/docs/./sub/../cents.md", "docs/cents.md"},
        // A file outside the project keeps its absolute path, also beside a
        // folder whose name only begins like the project's.
        {"/work/site", "/elsewhere/money.md", "/elsewhere/money.md"},
        {"/work/site", "/work/site-two/money.md", "/work/site-two/money.md"},
        // Bytes of a name that are no UTF-8 are replaced, so the path is text.
        {"/work/site", "/work/site/.quorl/patterns/bad\xFF" "name.md", ".quorl/patterns/bad\uFFFDname.md"},
        {"/work/site", "/elsewhere/\xC3" "x.md", "/elsewhere/\uFFFDx.md"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.file.string());
        EXPECT_EQ(governanceDocumentPath(authoringItem(test.file, GovernanceKind::patterns, "Money"), test.project),
                  test.expected);
    }
}

} // namespace
} // namespace quorl
