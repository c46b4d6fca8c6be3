#include "project/managed_commands.h"

// These texts steer every agent that runs a command, so they name only
// tools, files and steps the application really has.

namespace quorl {
namespace {

std::string commandFolder(const std::string &folder)
{
    return "`" + folder + "/`";
}

} // namespace

std::string managedReviewStoryText(const std::string &patternsDir, const std::string &principlesDir)
{
    return "This is the **pattern review**: your own check of the diff against the patterns and principles, before "
           "the story's gate. The pattern checker reads the same diff after you with fresh eyes; this is how you "
           "make that reading find little.\n"
           "\n"
           "The check has two phases, for patterns AND principles, against the recently changed files: first which "
           "documents apply to each file, then whether the file follows them. The project's conventions are kept "
           "in principles, and a file that goes against one is a finding like any other.\n"
           "\n"
           "1. Read all pattern files from " + commandFolder(patternsDir) + " and all principle files from " +
           commandFolder(principlesDir) + ". In each, the frontmatter fields that matter are `match` (when the "
           "document applies, in words), `matchCriteria` with its `globs` and optional `contentMatch`, and the "
           "body's idea and its reasons. Code in a document is an illustration, not a template.\n"
           "2. Find the changed files with `git diff --name-only HEAD`, else `git diff --name-only HEAD~1`; on a "
           "story branch use `git diff --name-only <base>...HEAD` with the branch the story's environment was "
           "made from.\n"
           "3. **Phase 1: applicability.** For each changed file, a document applies when one of its globs matches "
           "the file's path, or one of its content strings occurs in the file; a document without `matchCriteria` "
           "applies when its `match` describes the file, by your judgement. Err on the side of inclusion.\n"
           "4. **Phase 1b: deferred facets.** Work left out with a TODO or a \"later\" note is a finding when it is a "
           "facet of the feature the story builds. Other work that the story does not need goes to Planning with "
           "`defer_to_item`.\n"
           "5. **Phase 2: compliance.** Check each file against each document that applies. Follow the document's "
           "reason over its wording; where the two pull apart, leave a `note` for the retro saying so.\n"
           "6. Report: the files checked, which documents applied to each and why, every issue with the idea it "
           "goes against, and the fix.\n"
           "7. **Fix, then move on.** Make the fixes now. Nothing is recorded for this self-check: "
           "`complete_review` is for the pattern checker's findings, once its review has come back.";
}

std::string managedAuditPatternText(const std::string &patternsDir)
{
    return "Audit ALL files in the project against a specific Quorl pattern.\n"
           "\n"
           "Usage: /audit-pattern <pattern-name>\n"
           "\n"
           "Unlike /review-story, which checks only the files a story changed, this checks every file of the "
           "project that the pattern applies to.\n"
           "\n"
           "1. Read the file `$ARGUMENTS.md` in " + commandFolder(patternsDir) + ". If it is missing, list the "
           "patterns in that folder and ask the user which one they meant.\n"
           "2. Pick the files: those matching the pattern's `matchCriteria.globs`, or containing one of its "
           "`matchCriteria.contentMatch` strings; without `matchCriteria`, judge from its `match` which files it "
           "describes.\n"
           "3. Check each picked file against the pattern's idea and reasons.\n"
           "4. Report: how many files matched and how (globs, content or judgement), how many comply against how "
           "many do not, each violation with its file, what goes against the pattern and the fix, and the most "
           "common violations.\n"
           "5. Offer the fixes. A fix that changes the product's code is an item for Planning (`defer_to_item`) "
           "unless the user asks for it now.";
}

std::string managedUpdateCoverageText(const std::string &patternsDir, const std::string &principlesDir)
{
    return "Compute match criteria for Quorl patterns and principle files that are missing or have stale "
           "`matchCriteria`.\n"
           "\n"
           "## Scope\n"
           "\n"
           "With a file argument, such as `/update-coverage path/to/file.md`, only that file is processed. Without "
           "one, every pattern and principle is looked at.\n"
           "\n"
           "## Patterns\n"
           "\n"
           "1. Read all pattern files from " + commandFolder(patternsDir) + ".\n"
           "2. Pick the patterns whose `matchCriteria` is missing, or stale: its globs no longer match the files "
           "its `match` describes, or match files it does not describe.\n"
           "3. For each, choose `globs` (paths relative to the project, `**` for any folders, `*` within one name, "
           "`{a,b}` for alternatives) or `contentMatch` (plain strings the files contain), whichever describes the "
           "files with the same specificity as `match`.\n"
           "4. Write only the `matchCriteria` field of the frontmatter and nothing else: leave every other field "
           "and the body exactly as they are.\n"
           "\n"
           "## Principles\n"
           "\n"
           "5. Read all principle files from " + commandFolder(principlesDir) + ", subfolders included.\n"
           "6. Pick the principles whose `matchCriteria` is missing or stale, as in step 2.\n"
           "7. Principles use only `globs`: choose them as in step 3.\n"
           "8. Write only the `matchCriteria` field, as in step 4.\n"
           "\n"
           "## Report\n"
           "\n"
           "9. List each file you changed with its new criteria, and each file you left with the reason.";
}

std::string managedCommitStoryText()
{
    return "Commit the pending code changes for the story you are on.\n"
           "\n"
           "Committing changes no lifecycle state: Quorl keeps the story's progress in the project's record, "
           "outside the repository, and moves it only through its tools.\n"
           "\n"
           "The story is the one this conversation was opened on; `read_record` with kind `story` gives the rest "
           "of it.\n"
           "\n"
           "1. Run `git status --short` to see what is pending.\n"
           "2. Learn the message style from `git log -5 --oneline`.\n"
           "3. Stage the files that belong to the story, by name; leave anything else unstaged and say so.\n"
           "4. Make one concise commit in that style, saying what changed and why.\n"
           "5. **Never push.**\n"
           "6. Report the commit's subject and the number of files it holds.\n"
           "\n"
           "When a pre-commit hook fails, fix what it reports and commit again: never use `--no-verify`, and "
           "never `--amend` a commit to get past the hook.";
}

std::string managedCreatePatternText(const std::string &patternsDir)
{
    return "Generate or refine a Quorl pattern: $ARGUMENTS\n"
           "\n"
           "A pattern is a portable way of building that would serve another project as well as this one. Test "
           "it: a text about this project's own domain, its names or its decisions belongs in a principle "
           "instead; suggest `/create-principle`.\n"
           "\n"
           "For the frontmatter fields, see `.quorl/MANUAL.md` → Patterns. The `version` is owned by the "
           "registry: leave it alone.\n"
           "\n"
           "## Instructions\n"
           "\n"
           "Take the mode from $ARGUMENTS: `--refine` and a file path refines that file; empty, or a description, "
           "makes a new pattern.\n"
           "\n"
           "## New pattern (empty file or description provided)\n"
           "\n"
           "1. Ask the user what the pattern should capture, unless the description says it.\n"
           "2. Explore the code for where the way of building is used, and where it is not.\n"
           "3. Pick `categories` from `activeCategories` in `.quorl/project.json`.\n"
           "4. Write the file given with `--refine`, or a new one in " + commandFolder(patternsDir) +
           " named after the pattern.\n"
           "5. Write the body by these principles: the idea first, then why it holds, then when it does not; short "
           "examples that illustrate rather than prescribe; no history of this project.\n"
           "6. Summarise what you wrote and which files it will match.\n"
           "\n"
           "## Refining an existing pattern (file has content)\n"
           "\n"
           "1. Read the pattern and the files it matches.\n"
           "2. Ask the user what to change, unless $ARGUMENTS says it.\n"
           "3. Change the body and `matchCriteria` as needed; never touch `version`, `registryId` or "
           "`lastSyncedHash`.\n"
           "4. Summarise the change.";
}

std::string managedCreatePrincipleText(const std::string &principlesDir)
{
    return "Generate or refine a project principle: $ARGUMENTS\n"
           "\n"
           "A principle is this project's own: a decision, a convention or a piece of its domain that every agent "
           "must know. A portable way of building belongs in a pattern instead; suggest `/create-pattern`.\n"
           "\n"
           "For the frontmatter fields, see `.quorl/MANUAL.md` → Principles. Bump `version` on every change to "
           "the body.\n"
           "\n"
           "Write plainly: the decision, then its reasons, then what it rules out. Where a diagram helps, use a "
           "small mermaid block or a plain-text sketch, and keep it true to the code.\n"
           "\n"
           "## Instructions\n"
           "\n"
           "Take the mode from $ARGUMENTS: `--refine` and a file path refines that file; empty, or a description, "
           "makes a new principle.\n"
           "\n"
           "## New principle (empty file or description provided)\n"
           "\n"
           "1. Ask the user what the principle should hold, unless the description says it.\n"
           "2. Read the code and the principles that touch it.\n"
           "3. Write a new file in " + commandFolder(principlesDir) + "; a subfolder there is a group, shown as a "
           "tag on the Principles page.\n"
           "4. Summarise what you wrote and which files it will match.\n"
           "\n"
           "## Refining an existing principle (file has content)\n"
           "\n"
           "1. Read the principle and the files it matches.\n"
           "2. Ask the user what to change, unless $ARGUMENTS says it.\n"
           "3. Change the body and `matchCriteria` as needed, and increment `version`.\n"
           "4. Summarise the change.";
}

} // namespace quorl
