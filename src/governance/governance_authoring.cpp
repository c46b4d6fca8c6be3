#include "governance/governance_authoring.h"

#include "core/text/utf8_text.h"
#include "governance/governance_category.h"
#include "record/vocabulary/text_trimming.h"

#include <string_view>
#include <vector>

namespace quorl {

namespace fs = std::filesystem;

namespace {

std::string authoringQuoted(const std::string &path)
{
    return "`" + path + "`";
}

std::string authoringJoined(const std::vector<std::string> &lines)
{
    std::string text;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (index > 0)
            text += '\n';
        text += lines[index];
    }
    return text;
}

std::string authoringCategoryList()
{
    std::string list;
    for (const GovernanceCategory &category : GovernanceCategory::all()) {
        if (!list.empty())
            list += ", ";
        list += category.id;
    }
    return list;
}

std::string authoringProperties(GovernanceKind kind)
{
    if (kind == GovernanceKind::patterns)
        return authoringJoined({
            "Frontmatter properties you set:",
            "- `description`: one line saying what the pattern is.",
            "- `match`: one line, in words, saying which code it applies to.",
            "- `matchCriteria.globs`: the globs that pick out this project's files a reviewer should check against it "
            "(and `matchCriteria.contentMatch` strings when a path alone cannot tell).",
            "- `categories`: the one to three of these ids that fit: " + authoringCategoryList() + ".",
            "Leave `name`, `version`, `registryId`, `lastSyncedHash` and anything else as they are; the version is the "
            "registry's to bump.",
        });
    return authoringJoined({
        "Frontmatter properties you set:",
        "- `description`: one line saying what the principle is.",
        "- `match`: one line, in words, saying which code it covers.",
        "- `matchCriteria.globs`: the globs that pick out the files it covers.",
        "Leave `name` and anything else as they are; add one to `version` whenever you change the body.",
    });
}

std::string authoringRules(GovernanceKind kind)
{
    if (kind == GovernanceKind::patterns)
        return authoringJoined({
            "Quorl's rules for a reusable pattern:",
            "- Portable and codebase-agnostic: another team could adopt the file verbatim. It never names this "
            "project, its domain, its modules or its people. If part of it is specific to this codebase, that part "
            "belongs in a project principle; say so instead of keeping it.",
            "- A philosophy, not a rulebook: a small, well-understood idea the code demonstrably follows. Lead "
            "with the idea and why it exists: what building this way solves and what goes wrong without it, so a "
            "reader can apply it to code this file never imagined. No exhaustive reference material, no restating "
            "what the code already says.",
            "- About the idea, not lines of code: code changes and technology moves on. A snippet appears only as an "
            "illustration, never as the thing to copy.",
            "- Checkable, not a script: say what following it looks like clearly enough that a reviewer reading a "
            "diff can tell. Keep \"must\" and \"never\" for where there is truly no room, each with its reason.",
        });
    return authoringJoined({
        "Quorl's rules for a project principle:",
        "- It says what this codebase holds true: a bespoke concept, classification or domain philosophy, explained "
        "well enough that an agent builds by it without being told again. Lead with the idea and why this codebase "
        "holds it. Implementation detail only where it makes the concept understood, never as reference "
        "documentation for the logic itself: code changes, and the principle should still be true after it does.",
        "- If a part of it would hold for any codebase, it is a reusable pattern, not a principle; say so rather than "
        "keeping it.",
        "- Short, concrete, and checkable: a reviewer reading a diff should be able to say whether it follows the "
        "idea.",
    });
}

} // namespace

std::string governanceStandardizedPath(const fs::path &path)
{
    std::string text = fs::absolute(path).lexically_normal().string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

std::string governanceDocumentPath(const fs::path &file, const fs::path &project)
{
    const std::string root = governanceStandardizedPath(project) + "/";
    const std::string path = governanceStandardizedPath(file);
    // The path is kept in JSON and sent to the agent, which take UTF-8 text
    // only; every caller makes it here, so a name that is no UTF-8 still
    // ties the file to the same conversation.
    return replacingInvalidUTF8(path.starts_with(root) ? std::string_view(path).substr(root.size()) : path);
}

std::string governanceDocumentPath(const GovernanceItem &item, const fs::path &project)
{
    return governanceDocumentPath(item.url, project);
}

std::string GovernanceAuthoring::standing(const std::string &document)
{
    const GovernanceKind kind =
        document.starts_with(".quorl/patterns/") ? GovernanceKind::patterns : GovernanceKind::principles;
    const std::string quoted = authoringQuoted(document);
    return authoringJoined({
        "# This conversation writes one Quorl document",
        "",
        "You are working with the person on one "
            + std::string(kind == GovernanceKind::patterns ? "reusable pattern" : "project principle") + ": the file "
            + quoted
            + " in this project. Quorl shows that file beside this conversation, locks it while you work, and reloads "
              "it when you finish, so the file is the only place your work appears. Nothing you say here changes the "
              "document; only editing the file does.",
        "",
        "- Whatever the person asks for here is about that document. Write it, or make the change, by editing "
            + quoted
            + " directly. Read the file first on every turn: the person edits it too, and their edits stand unless "
              "they ask you to change them.",
        "- Read this project's code for where the idea shows before you write; do not ask for what the code can tell "
        "you.",
        "- Never put the document's text in your reply in place of writing the file. Reply in a few lines: what you "
        "wrote or changed, and anything you left out and where it belongs.",
        "- Write only this file. Do not create, edit or rename any other pattern or principle, and do not use the "
        "`/create-pattern` or `/create-principle` commands: this conversation replaces them.",
        "- If the file has no body yet and the person describes something its name does not fit, write what they "
        "asked for into this file and tell them the name no longer fits (they can rename it from the document's "
        "menu). If the file already has a body and they ask for a different document, say that a new one starts "
        "from New "
            + std::string(governanceKindSingular(kind)) + " and leave this one alone.",
        "- The frontmatter is YAML between `---` lines at the top; keep it valid, and keep the body Markdown.",
        "- Do not commit. The person reviews what you wrote beside this conversation and commits the file from there.",
        "",
        authoringProperties(kind),
        "",
        authoringRules(kind),
    });
}

std::string GovernanceAuthoring::create(const GovernanceItem &item, const fs::path &project, const std::string &brief)
{
    return authoringJoined({
        "Write the " + std::string(governanceKindSingular(item.kind)) + " \u201C" + item.name + "\u201D at "
            + authoringQuoted(governanceDocumentPath(item, project))
            + ". The file exists with its name and nothing else.",
        "",
        "What it should capture, in the person's words:",
        "",
        trimmedOfWhitespaceAndLineBreaks(brief),
        "",
        "Read this codebase for where the idea already shows and how it is actually followed, then write the file in "
        "one go: the body, and the frontmatter properties listed below. Do not ask for anything you can settle from "
        "the code; ask only when the brief could mean two different documents. Finish with a few lines on what you "
        "wrote, where in the code you found it, and anything you left out and where it belongs instead.",
        "",
        authoringProperties(item.kind),
        "",
        authoringRules(item.kind),
    });
}

std::string GovernanceAuthoring::criteria(const GovernanceItem &item, const fs::path &project)
{
    return "Work out where the " + std::string(governanceKindSingular(item.kind)) + " at "
           + authoringQuoted(governanceDocumentPath(item, project))
           + " applies: read it, look at this project's files, and decide which files a reviewer should check against "
             "it. Write `matchCriteria.globs`"
           + (item.kind == GovernanceKind::patterns
                  ? " (and `contentMatch` strings where a path alone cannot tell)"
                  : "")
           + " into the file's frontmatter, keep a one-line `match` in words, and change nothing else. Then list the "
             "globs you chose, roughly how many files each matches, and any file you were unsure about.";
}

} // namespace quorl
