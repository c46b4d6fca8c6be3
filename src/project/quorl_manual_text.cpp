#include "project/quorl_manual.h"

// The manual steers every agent: each tool, file and step it names is one
// the application has, and its tool table lists the engine's whole
// catalogue with the roles the engine lets call each tool.

namespace quorl {

std::string QuorlManual::render(const std::string &patternsDir, const std::string &principlesDir)
{
    const std::string patterns = "`" + patternsDir + "/`";
    const std::string principles = "`" + principlesDir + "/`";
    std::string text(mark);
    text += "\n# How Quorl runs a project\n\n";

    text += "This is the reference. `CLAUDE.md` says the same things in a few lines; read this when you need the "
            "detail: a frontmatter field, a stage, which tool to call, or what a file is for.\n\n";

    text += "## The files\n\n"
            "- Patterns: portable ways of building, one markdown file each in " + patterns + ".\n"
            "- Principles: this project's own decisions and conventions, markdown files in " + principles +
            " (a subfolder is a group).\n"
            "- Project settings: `.quorl/project.json`, under its \"quorl\" key.\n"
            "- The project id: `.quorl/project-id`, one UUID line, committed, so a moved or twice-cloned repository "
            "finds its record.\n"
            "- The record: one SQLite database per project in Quorl's support directory, never in the repository. "
            "It is written only through Quorl's tools and pages; never edit it.\n"
            "- Files Quorl regenerates: this manual at `.quorl/MANUAL.md`, the Quorl section of `CLAUDE.md`, the "
            "`quorl-*` skills in `.claude/skills/` and the commands in `.claude/commands/`. Change Quorl, not "
            "these.\n\n";

    text += "### Pattern frontmatter (`" + patternsDir + "/<slug>.md`)\n\n"
            "| Field | Meaning |\n"
            "|---|---|\n"
            "| `name` | The pattern's name as people see it. |\n"
            "| `description` | One sentence on what it is for. |\n"
            "| `version` | Owned by the registry; never change it. |\n"
            "| `match` | In words, which files the pattern applies to. |\n"
            "| `matchCriteria.globs` | Project-relative globs of the files it applies to. |\n"
            "| `matchCriteria.contentMatch` | Plain strings; a file containing one is covered. |\n"
            "| `categories` | Taken from `activeCategories` in `.quorl/project.json`. |\n"
            "| `registryId`, `lastSyncedHash` | Where the pattern came from in the registry; never change them. |\n"
            "| `basedOn` | The pattern this one was adapted from, if any. |\n\n"
            "Globs match project-relative paths with \"/\" separators: `*` and `?` stay inside one path segment, "
            "`**` spans segments, `{a,b}` offers alternatives and `[abc]` one of the characters (`[[:upper:]]` and "
            "git's other character classes among them). A glob naming a folder (`src`, `docs/`) matches everything "
            "inside it, as git's pathspecs do. Dot files are "
            "matched like any other file, and matching is case-sensitive. A leading `./` or `/` is ignored, and `\\` "
            "makes the next character literal. A glob that cannot be read (one longer than 4,096 characters among "
            "them), or that takes more work to match than one glob may have, matches nothing, and Quorl says what is "
            "wrong with it. The coverage scan skips `.git`, `node_modules`, `.build`, `DerivedData` and `.quorl`, and "
            "the files git ignores.\n\n";

    text += "### Principle frontmatter (`" + principlesDir + "/**/*.md`)\n\n"
            "| Field | Meaning |\n"
            "|---|---|\n"
            "| `name` | The principle's name. |\n"
            "| `description` | One sentence on what it holds. |\n"
            "| `version` | Raised by one on every change to the body. |\n"
            "| `match`, `matchCriteria.globs` | Which files it applies to, in words and as globs (the same rules as "
            "for patterns). |\n\n";

    text += "## The lifecycle\n\n"
            "Ideas, requests and findings are items. The planner turns an item into an outcome and then into an "
            "epic of stories grouped into phases. The person moves an epic in three steps of theirs: Start "
            "planning, Sign off, Start build.\n\n"
            "- A story: `draft → subtasks → build → review → gate → merged`\n"
            "- An epic: `proposal → queued → phases → gate → retro`\n"
            "- A release: `planned → build → tests → deploy → released`\n\n"
            "- Subtasks: the developer writes them with `write_subtasks` before building.\n"
            "- Build: the developer works in the story's environment and ends with `complete_build`.\n"
            "- Review: the pattern checker reads the diff and answers with `report_review`; the developer deals "
            "with its findings and calls `complete_review`.\n"
            "- Gate: `run_gate` runs the story's tests; a gate that passes moves the story on.\n"
            "- Merged: `merge` brings the story's branch into the epic's.\n\n"
            "Ready is derived, never declared. There is no complete command.\n\n";

    text += "## Environments and services\n\n"
            "Each environment is a numbered git worktree with an index and a block of ports: the block starts at "
            "`quorl.portBase` plus the index times `quorl.portStride`, and is passed as `QUORL_ENV_PORTS`. The "
            "environment's setup command prepares it and its stop command ends what it started; setup reports "
            "what it made with lines of its output such as `QUORL_PORTS=`, `QUORL_STACK=` and "
            "`QUORL_SIMULATOR=`. A service you start (a server, a watcher) is registered with `register_service` "
            "and removed with `unregister_service`, so Quorl can show and stop it.\n\n";

    text += "## Agent credentials\n\n"
            "The credential sources an agent may use are listed in `.quorl/project.json` and repeated in the "
            "Credentials section of `CLAUDE.md`:\n\n"
            "```json\n"
            "{\n"
            "  \"quorl\": {\n"
            "    \"credentials\": [\n"
            "      { \"kind\": \"keyhold\" },\n"
            "      { \"kind\": \"one_password\" },\n"
            "      { \"kind\": \"env_file\", \"path\": \".env.local\" },\n"
            "      { \"kind\": \"aws_profile\", \"profile\": \"staging\" }\n"
            "    ]\n"
            "  }\n"
            "}\n"
            "```\n\n"
            "`keyhold` and `one_password` are MCP servers given to every Claude conversation (`keyhold`, "
            "`1password`) when they are installed; Keyhold is the default when there is no list.\n\n";

    text += "## Surfaces, shows and inputs\n\n"
            "Surfaces are where the product can be seen: a browser, a phone, a simulator, each with its slots. A "
            "show is something for the person to look at on a surface, recorded with `record_show`; the person "
            "looks and gives a verdict. Inputs are what waits on the person: a question, a sign-off, a review. "
            "The person is the executive: nothing reaches them as a chore.\n\n";

    text += "## The roles\n\n"
            "Each conversation keeps its role and its subject for its whole life.\n\n"
            "| Role | Born | Does | Done |\n"
            "|---|---|---|---|\n"
            "| The person | | Decides: signs off, starts, answers, looks at shows | Never |\n"
            "| Project manager | When the project opens or something needs asking | Keeps the project's setup, "
            "tests, surfaces and findings, answers questions | Stays |\n"
            "| Planner | When planning starts on an item | Writes the outcome, the stories and the plan | When the "
            "plan is submitted |\n"
            "| Coordinator | When an epic's build starts | Runs the epic: re-plans, drops stories, starts the retro "
            "| When the retro starts |\n"
            "| Developer | When a story is picked up | Builds the story in its environment, through review and "
            "gate to merge | When the story is merged |\n"
            "| Pattern checker | When a build completes | Reviews the diff against patterns and principles | "
            "When it reports |\n"
            "| Retro | When an epic's gate passes | Writes the epic's report card | When the card is written |\n"
            "| Release agent | When a release is driven | Bundles, tests and deploys the release | When it is "
            "released |\n\n";

    text += "## The tools\n\n"
            "Every conversation has the agent tools as `mcp__quorl__*`.\n\n"
            "| Tool | For | Does |\n"
            "|---|---|---|\n"
            "| `note` | Anyone | Leaves a note on the subject, for the retro and the next reader |\n"
            "| `ask` | Anyone | Asks the person a question and waits for the answer |\n"
            "| `answer_question` | Coordinator, project manager | Answers a question another agent asked |\n"
            "| `message` | Coordinator, project manager | Sends a message to another conversation |\n"
            "| `defer_to_item` | Anyone | Puts work that is not this subject's on Planning as an item |\n"
            "| `read_record` | Anyone | Reads a record by kind and id |\n"
            "| `write_item` | Planner | Writes an item |\n"
            "| `record_finding` | Planner | Records a finding on an item |\n"
            "| `propose_outcome` | Planner | Proposes an item's outcome |\n"
            "| `write_subtasks` | Developer | Writes the story's subtasks |\n"
            "| `record_prototype` | Planner | Records a prototype made while planning |\n"
            "| `record_show` | Developer, planner | Records a show for the person to look at |\n"
            "| `reopen_signoff` | Developer | Asks for a sign-off again when the story changed |\n"
            "| `complete_build` | Developer | Ends the build; the review starts |\n"
            "| `complete_review` | Developer | Ends the review once its findings are dealt with |\n"
            "| `change_tests` | Developer, coordinator | Changes the story's tests |\n"
            "| `run_gate` | Developer, coordinator, release agent | Runs a gate |\n"
            "| `cancel_gate` | Developer, coordinator, release agent | Cancels a running gate |\n"
            "| `merge` | Developer | Merges the story's branch |\n"
            "| `report_review` | Pattern checker | Reports the review's findings |\n"
            "| `write_story`, `write_plan`, `submit_plan` | Planner | Write stories and the plan, and submit it for "
            "sign-off |\n"
            "| `re_plan`, `freshness_check` | Coordinator | Re-plan the epic and check that its plan is still "
            "current |\n"
            "| `drop_story` | Coordinator | Drops a story from the epic |\n"
            "| `start_retro` | Coordinator | Starts the epic's retro |\n"
            "| `write_report_card` | Retro | Writes the epic's report card |\n"
            "| `propose_test` | Developer, planner, coordinator, project manager | Proposes a test for approval |\n"
            "| `approve_test`, `retire_test`, `set_scope`, `set_surface`, `set_release_gate`, `set_deployment` | "
            "Project manager | Keep the project's proof: tests, scopes, surfaces, release gates and deployments |\n"
            "| `released` | Release agent | Reports the release as released |\n"
            "| `finding`, `finding_done` | Project manager | Record a project finding and close it |\n"
            "| `set_project_settings`, `resolve_setup`, `start_planning` | Project manager | Set the project's "
            "settings, close a setup gap, start planning an item |\n"
            "| `register_service`, `unregister_service`, `service_started` | Anyone | Register a service you "
            "started, remove it, and report that it is up |\n\n";

    text += "## The commands\n\n"
            "| Command | Does |\n"
            "|---|---|\n"
            "| /review-story | Your own pattern review of the story's diff, before its gate |\n"
            "| /audit-pattern <name> | Checks every file the pattern applies to |\n"
            "| /update-coverage [file] | Writes missing or stale `matchCriteria` |\n"
            "| /commit-story | Commits the story's pending changes, never pushing |\n"
            "| /create-pattern | Writes or refines a pattern |\n"
            "| /create-principle | Writes or refines a principle |\n\n";

    text += "## The pages\n\n"
            "Quorl shows the project on its pages: Home, Planning, Stories, Epics, Tests, Surfaces, Patterns, "
            "Principles, Coverage, Conversations, Search, Git, Services and the Environments window. Every page has "
            "a Review button that asks the project manager whether what it shows is current.";
    return text;
}

} // namespace quorl
