#include "record/database/schema.h"

namespace quorl {

const std::vector<std::string> &Schema::migrations()
{
    static const std::vector<std::string> steps{
        version1(),
        "ALTER TABLE tests ADD COLUMN gate TEXT CHECK (gate = 'release');",
        version3(),
        version4(),
        version5(),
        version6(),
        "ALTER TABLE questions ADD COLUMN stance TEXT;\n"
        "ALTER TABLE tests ADD COLUMN added_by TEXT;\n"
        "ALTER TABLE events ADD COLUMN previous_plan TEXT CHECK (previous_plan IS NULL OR kind = 're_plan');",
        "ALTER TABLE stretches ADD COLUMN input_tokens INTEGER NOT NULL DEFAULT 0 CHECK (input_tokens >= 0);\n"
        "ALTER TABLE stretches ADD COLUMN output_tokens INTEGER NOT NULL DEFAULT 0 CHECK (output_tokens >= 0);\n"
        "ALTER TABLE stretches ADD COLUMN cache_read_tokens INTEGER NOT NULL DEFAULT 0 CHECK (cache_read_tokens >= 0);\n"
        "ALTER TABLE stretches ADD COLUMN cache_write_tokens INTEGER NOT NULL DEFAULT 0 CHECK (cache_write_tokens >= 0);",
        version9(),
        version10(),
        version11(),
        "ALTER TABLE tests ADD COLUMN at_once INTEGER CHECK (at_once >= 1);",
        version13(),
        "ALTER TABLE shows ADD COLUMN address TEXT;",
        "ALTER TABLE surfaces ADD COLUMN browser TEXT;\n"
        "ALTER TABLE surfaces ADD COLUMN browser_profile TEXT;",
        "ALTER TABLE epics ADD COLUMN coordinator_re_plans INTEGER NOT NULL DEFAULT 0 CHECK (coordinator_re_plans IN (0, 1));",
        "ALTER TABLE epics ADD COLUMN starts_after_epic_id TEXT REFERENCES epics(id);",
        "ALTER TABLE items ADD COLUMN prototype TEXT NOT NULL DEFAULT 'optional'"
        " CHECK (prototype IN ('optional', 'essential', 'none'));\n"
        "ALTER TABLE items ADD COLUMN signed_off_at TEXT;\n"
        "ALTER TABLE items ADD COLUMN person_edited_at TEXT;",
        "ALTER TABLE epics ADD COLUMN retro_closed_at TEXT;",
        version20(),
        version21(),
        version22(),
        version23(),
        version24(),
        version25(),
        "ALTER TABLE scopes ADD COLUMN kind TEXT NOT NULL DEFAULT 'app' CHECK (kind IN ('app', 'feature'));",
        version27(),
        version28(),
        // Every open sign-off request about an item without an outcome goes.
        "DELETE FROM inputs WHERE kind = 'sign_off' AND answered_at IS NULL\n"
        "AND about_id IN (SELECT id FROM items WHERE outcome IS NULL);",
        "ALTER TABLE epics RENAME COLUMN green_lit_at TO build_started_at;\n"
        "ALTER TABLE epics ADD COLUMN signed_off_at TEXT;\n"
        "ALTER TABLE epics ADD COLUMN plan_out_of_date_at TEXT;\n"
        "UPDATE epics SET signed_off_at = build_started_at WHERE build_started_at IS NOT NULL;",
        version31(),
        // Every tick reads the newest release of every epic and the stories
        // of the running epics; without these both read the whole table.
        "CREATE INDEX events_released ON events (subject_id, at) WHERE kind = 'released' AND deleted_at IS NULL;\n"
        "CREATE INDEX items_epic ON items (epic_id);",
        // A story's history takes in its subtasks' events and an epic's its
        // phases', deleted ones too, so the live-only position indexes do
        // not serve it: without these every such read scans both tables.
        "CREATE INDEX subtasks_story ON subtasks (story_id);\n"
        "CREATE INDEX phases_epic ON phases (epic_id);",
        // Every read of many stories' progress finds the questions their
        // subjects asked, and a release its agent's; without this each such
        // read scans every question the record holds.
        "CREATE INDEX questions_conversation ON questions (conversation_id);",
        // The Tests page asks which tests some link selects, and a test's
        // pop-out which stories select it; without this each such read
        // walks every link the record holds and each link's row.
        "CREATE INDEX story_tests_selected ON story_tests (test_id, item_id) WHERE selected = 1 AND deleted_at IS NULL;",
        // The Surfaces page replays each surface's newest shows and a
        // surface's pop-out lists its latest; without this each such read
        // walks every show the record holds and sorts them.
        "CREATE INDEX shows_surface ON shows (surface_id, shown_at) WHERE deleted_at IS NULL;",
        // A read of many stories' rows looks up the warnings of every story
        // and subtask; through the index of all events each subject's
        // verdicts and other events were read only to be passed over.
        "CREATE INDEX events_warnings ON events (subject_id, at) WHERE kind = 'warning' AND deleted_at IS NULL;",
        // The Surfaces page reads the id and story of every show waiting on
        // each surface, thousands on a busy one, in the order shown: the
        // index holds them, so the read takes nothing from the shows' rows.
        // The two columns of its condition are in it too, for SQLite to know
        // it needs no row.
        "DROP INDEX shows_waiting;\n"
        "CREATE INDEX shows_waiting ON shows (surface_id, shown_at, created_at, id, story_id, verdict, deleted_at)\n"
        "WHERE verdict IS NULL AND deleted_at IS NULL;",
    };
    return steps;
}

} // namespace quorl
