#include "record/database/schema.h"
#include "record/database/schema_parts.h"

// Steps 1 to 11 of the ladder: the first schema and its early changes.
namespace quorl {

using namespace schema_parts;

namespace {

constexpr std::string_view gateRunKindsAtFirst =
    "(kind = 'story' AND subject_kind = 'story') OR (kind = 'phase' AND subject_kind = 'phase')"
    " OR (kind = 'release' AND subject_kind = 'epic')";

} // namespace

std::string Schema::version1()
{
    return joinStatements({
        createTable("items", "title TEXT NOT NULL,\n"
                             "body TEXT NOT NULL,\n"
                             "type TEXT NOT NULL CHECK (type IN ('feature', 'maintenance')),\n"
                             "priority TEXT NOT NULL CHECK (priority IN ('unsorted', 'low', 'normal', 'high')),\n"
                             "rank INTEGER NOT NULL,\n"
                             "source_kind TEXT NOT NULL CHECK (source_kind IN ('errors', 'logs', 'feedback', 'person', 'story')),\n"
                             "source_count INTEGER NOT NULL CHECK (source_count >= 1),\n"
                             "first_seen_at TEXT,\n"
                             "last_seen_at TEXT,\n"
                             "resolution TEXT CHECK (resolution IN ('story', 'epic', 'wont_do')),\n"
                             "resolved_at TEXT,\n"
                             "focus TEXT,\n"
                             "epic_id TEXT REFERENCES epics(id),\n"
                             "phase_id TEXT REFERENCES phases(id),\n"
                             "plan_order INTEGER,\n"
                             "environment_id TEXT REFERENCES environments(id),\n"
                             "developer_conversation_id TEXT REFERENCES conversations(id),\n"
                             "ready_tonight INTEGER NOT NULL CHECK (ready_tonight IN (0, 1)),\n"
                             "CHECK ((resolution IS NULL) = (resolved_at IS NULL)),\n"
                             "CHECK ((first_seen_at IS NULL) = (last_seen_at IS NULL)),\n"
                             "CHECK (last_seen_at >= first_seen_at)"),
        createTable("epics", "item_id TEXT REFERENCES items(id),\n"
                             "title TEXT NOT NULL,\n"
                             "paragraph TEXT NOT NULL,\n"
                             "leaves_out TEXT NOT NULL,\n"
                             "deploy_target TEXT NOT NULL CHECK (deploy_target IN ('none', 'development', 'production')),\n"
                             "ship_mode TEXT NOT NULL CHECK (ship_mode IN ('input', 'automatic')),\n"
                             "plan_hash TEXT,\n"
                             "green_lit_at TEXT,\n"
                             "queue_order INTEGER,\n"
                             "picked_up_at TEXT,\n"
                             "environment_id TEXT REFERENCES environments(id),\n"
                             "coordinator_conversation_id TEXT REFERENCES conversations(id),\n"
                             "report_card TEXT,\n"
                             "tonight INTEGER NOT NULL CHECK (tonight IN (0, 1))"),
        createTable("phases", "epic_id TEXT NOT NULL REFERENCES epics(id),\n"
                              "position INTEGER NOT NULL,\n"
                              "name TEXT NOT NULL,\n"
                              "proves TEXT NOT NULL"),
        "CREATE UNIQUE INDEX phases_position ON phases (epic_id, position) WHERE deleted_at IS NULL;",
        createTable("subtasks", "story_id TEXT NOT NULL REFERENCES items(id),\n"
                                "position INTEGER NOT NULL,\n"
                                "what TEXT NOT NULL,\n"
                                "surface_id TEXT REFERENCES surfaces(id),\n"
                                "judge TEXT NOT NULL,\n"
                                "not_judge TEXT NOT NULL,\n"
                                "prototype INTEGER NOT NULL CHECK (prototype IN (0, 1))"),
        "CREATE UNIQUE INDEX subtasks_position ON subtasks (story_id, position) WHERE deleted_at IS NULL;",
        createTable("prototypes", "item_id TEXT NOT NULL REFERENCES items(id),\n"
                                  "mode TEXT NOT NULL CHECK (mode IN ('scratch', 'worktree')),\n"
                                  "path TEXT NOT NULL,\n"
                                  "surface_id TEXT REFERENCES surfaces(id),\n"
                                  "settled TEXT,\n"
                                  "burnt_at TEXT"),
        createTable("stage_completions",
                    "subject_kind TEXT NOT NULL CHECK (subject_kind IN ('story', 'epic')),\n"
                    "subject_id TEXT NOT NULL,\n"
                    "stage TEXT NOT NULL,\n"
                    "completed_at TEXT NOT NULL,\n"
                    "completed_by TEXT NOT NULL,\n"
                    "voided_at TEXT,\n"
                    "CHECK ((subject_kind = 'story' AND stage IN ('draft', 'subtasks', 'build', 'review', 'gate', 'merged'))"
                    " OR (subject_kind = 'epic' AND stage IN ('proposal', 'queued', 'phases', 'release', 'ship', 'retro')))"),
        stageCompletionsIndex(),
        createTable("environments", "\"index\" INTEGER NOT NULL CHECK (\"index\" >= 0),\n"
                                    "mode TEXT NOT NULL CHECK (mode IN ('checkout', 'worktree', 'scratch')),\n"
                                    "path TEXT NOT NULL,\n"
                                    "branch TEXT,\n"
                                    "in_use_by_kind TEXT CHECK (in_use_by_kind IN ('item', 'epic', 'prototype')),\n"
                                    "in_use_by_id TEXT,\n"
                                    "ports TEXT,\n"
                                    "stack TEXT,\n"
                                    "simulator TEXT,\n"
                                    "surface_id TEXT REFERENCES surfaces(id),\n"
                                    "setup_at TEXT,\n"
                                    "setup_log_path TEXT,\n"
                                    "disk_kb INTEGER,\n"
                                    "status TEXT NOT NULL CHECK (status IN ('creating', 'up', 'removing', 'removed')),\n"
                                    "CHECK ((\"index\" = 0) = (mode = 'checkout')),\n"
                                    "CHECK ((in_use_by_kind IS NULL) = (in_use_by_id IS NULL))"),
        "CREATE UNIQUE INDEX environments_live_index ON environments (\"index\")\n"
        "WHERE deleted_at IS NULL AND status <> 'removed';",
        createTable("areas", "name TEXT NOT NULL"),
        "CREATE UNIQUE INDEX areas_name ON areas (name) WHERE deleted_at IS NULL;",
        createTable("area_paths", "area_id TEXT NOT NULL REFERENCES areas(id),\n"
                                  "pattern TEXT NOT NULL"),
        createTable("area_surfaces", "area_id TEXT NOT NULL REFERENCES areas(id),\n"
                                     "surface_id TEXT NOT NULL REFERENCES surfaces(id)"),
        "CREATE UNIQUE INDEX area_surfaces_pair ON area_surfaces (area_id, surface_id) WHERE deleted_at IS NULL;",
        createTable("item_areas", "item_id TEXT NOT NULL REFERENCES items(id),\n"
                                  "area_id TEXT NOT NULL REFERENCES areas(id)"),
        "CREATE UNIQUE INDEX item_areas_pair ON item_areas (item_id, area_id) WHERE deleted_at IS NULL;",
        createTable("tests", "name TEXT NOT NULL,\n"
                             "kind TEXT NOT NULL CHECK (kind <> ''),\n"
                             "command TEXT NOT NULL,\n"
                             "proves TEXT,\n"
                             "status TEXT NOT NULL CHECK (status IN ('discovered', 'approved', 'retired')),\n"
                             "expected_ms INTEGER,\n"
                             "cwd TEXT,\n"
                             "CHECK (status <> 'approved' OR proves IS NOT NULL)"),
        createTable("test_areas", "test_id TEXT NOT NULL REFERENCES tests(id),\n"
                                  "area_id TEXT NOT NULL REFERENCES areas(id)"),
        "CREATE UNIQUE INDEX test_areas_pair ON test_areas (test_id, area_id) WHERE deleted_at IS NULL;",
        createTable("story_tests", "item_id TEXT NOT NULL REFERENCES items(id),\n"
                                   "test_id TEXT NOT NULL REFERENCES tests(id),\n"
                                   "selected INTEGER NOT NULL CHECK (selected IN (0, 1)),\n"
                                   "reason TEXT"),
        "CREATE UNIQUE INDEX story_tests_pair ON story_tests (item_id, test_id) WHERE deleted_at IS NULL;",
        createTable("gate_runs", gateRunsColumns("'story', 'phase', 'release'", gateRunKindsAtFirst)),
        "CREATE INDEX gate_runs_subject ON gate_runs (subject_id, started_at);",
        createTable("gate_run_tests", gateRunTestsColumns("gate_runs")),
        createTable("surfaces", "name TEXT NOT NULL,\n"
                                "kind TEXT NOT NULL CHECK (kind IN ('phone', 'simulator', 'browser', 'design', 'debug')),\n"
                                "target TEXT NOT NULL,\n"
                                "slots INTEGER NOT NULL CHECK (slots >= 1),\n"
                                "install_command TEXT,\n"
                                "stop_command TEXT,\n"
                                "remote INTEGER NOT NULL CHECK (remote IN (0, 1))"),
        createTable("shows", "story_id TEXT NOT NULL REFERENCES items(id),\n"
                             "subtask_id TEXT REFERENCES subtasks(id),\n"
                             "surface_id TEXT NOT NULL REFERENCES surfaces(id),\n"
                             "conversation_id TEXT NOT NULL REFERENCES conversations(id),\n"
                             "commit_sha TEXT NOT NULL,\n"
                             "what_to_check TEXT NOT NULL,\n"
                             "shown_at TEXT NOT NULL,\n"
                             "verdict TEXT CHECK (verdict IN ('approved', 'sent_back', 'direction_right', 'redirect')),\n"
                             "verdict_at TEXT,\n"
                             "verdict_note TEXT,\n"
                             "reopened_at TEXT,\n"
                             "CHECK ((verdict IS NULL) = (verdict_at IS NULL))"),
        "CREATE INDEX shows_story ON shows (story_id, shown_at);",
        "CREATE INDEX shows_waiting ON shows (surface_id, shown_at) WHERE verdict IS NULL AND deleted_at IS NULL;",
        createTable("inputs",
                    "kind TEXT NOT NULL CHECK (kind IN ('look', 'direction', 'answer', 'green_light', 'ship', 'triage', 'housekeeping')),\n"
                    "about_kind TEXT NOT NULL,\n"
                    "about_id TEXT NOT NULL,\n"
                    "surface_id TEXT REFERENCES surfaces(id),\n"
                    "holds_up TEXT,\n"
                    "opened_at TEXT NOT NULL,\n"
                    "opened_by TEXT NOT NULL,\n"
                    "minutes INTEGER CHECK (minutes >= 0),\n"
                    "answered_at TEXT,\n"
                    "verdict TEXT CHECK (verdict IN ('approved', 'sent_back', 'direction_right', 'redirect', 'answered',"
                    " 'green_light', 'release', 'hold', 'make_story', 'plan_epic', 'dig_deeper', 'wont_do', 'do_it', 'dismiss')),\n"
                    "answer TEXT,\n"
                    "CHECK (about_kind = CASE kind WHEN 'look' THEN 'show' WHEN 'direction' THEN 'show'"
                    " WHEN 'answer' THEN 'question' WHEN 'green_light' THEN 'epic' WHEN 'ship' THEN 'epic'"
                    " WHEN 'triage' THEN 'item' WHEN 'housekeeping' THEN 'finding' END),\n"
                    "CHECK ((answered_at IS NULL) = (verdict IS NULL))"),
        inputsIndexes(),
        createTable("questions", "conversation_id TEXT NOT NULL REFERENCES conversations(id),\n"
                                 "text TEXT NOT NULL,\n"
                                 "route TEXT NOT NULL CHECK (route IN ('person', 'coordinator', 'project_manager')),\n"
                                 "target_conversation_id TEXT REFERENCES conversations(id),\n"
                                 "asked_at TEXT NOT NULL,\n"
                                 "answered_at TEXT,\n"
                                 "answer TEXT,\n"
                                 "answered_by TEXT,\n"
                                 "CHECK ((answered_at IS NULL) = (answer IS NULL) AND (answered_at IS NULL) = (answered_by IS NULL))"),
        createTable("notes", "about_kind TEXT NOT NULL CHECK (about_kind IN ('item', 'epic')),\n"
                             "about_id TEXT NOT NULL,\n"
                             "conversation_id TEXT REFERENCES conversations(id),\n"
                             "text TEXT NOT NULL,\n"
                             "read_at TEXT"),
        "CREATE INDEX notes_about ON notes (about_id);",
        createTable("housekeeping", "kind TEXT NOT NULL CHECK (kind IN ('cleanup', 'optimisation')),\n"
                                    "what TEXT NOT NULL,\n"
                                    "why TEXT NOT NULL,\n"
                                    "\"where\" TEXT NOT NULL,\n"
                                    "found_by TEXT REFERENCES conversations(id),\n"
                                    "status TEXT NOT NULL CHECK (status IN ('open', 'proposed', 'done', 'dismissed')),\n"
                                    "done_at TEXT,\n"
                                    "CHECK ((done_at IS NOT NULL) = (status = 'done'))"),
        createTable("events", eventsColumns(eventKindsAtFirst, eventSubjectKindsAtFirst, false)),
        eventsIndexes(),
        createTable("stretches",
                    "subject_kind TEXT NOT NULL CHECK (subject_kind IN ('conversation', 'story', 'epic', 'queue')),\n"
                    "subject_id TEXT NOT NULL,\n"
                    "kind TEXT NOT NULL CHECK (kind IN ('working', 'waiting_for_input', 'waiting_to_test', 'running_gate',"
                    " 'background_task', 'held_by_limit', 'idle', 'quorl_closed', 'stopped')),\n"
                    "started_at TEXT NOT NULL,\n"
                    "ended_at TEXT,\n"
                    "CHECK ((subject_kind = 'queue') = (kind = 'stopped')),\n"
                    "CHECK (ended_at >= started_at)"),
        "CREATE UNIQUE INDEX stretches_open ON stretches (subject_kind, subject_id, kind)\n"
        "WHERE ended_at IS NULL AND deleted_at IS NULL;",
        "CREATE INDEX stretches_subject ON stretches (subject_id, started_at);",
        createTable("conversations", conversationsColumns("'project_manager', 'spike', 'triage', 'planner_coordinator',"
                                                          " 'developer', 'reviewer', 'retro', 'adhoc'",
                                                          "'item', 'story', 'epic'")),
        conversationsIndexes(),
    });
}

std::string Schema::version3()
{
    return joinStatements({
        rebuildTable("housekeeping", 3,
                     housekeepingColumns("'intent', 'patterns', 'areas', 'tests', 'surfaces', 'environments', 'scans', 'queue'"),
                     "kind, what, why, \"where\", found_by, status, done_at"),
        "CREATE UNIQUE INDEX housekeeping_setup_part ON housekeeping (part)\n"
        "WHERE kind = 'setup' AND status IN ('open', 'proposed') AND deleted_at IS NULL;",
        "ALTER TABLE inputs ADD COLUMN holds TEXT REFERENCES items(id) CHECK (holds IS NULL OR kind = 'housekeeping');",
        createTable("project", "intent_what TEXT,\n"
                               "intent_for TEXT,\n"
                               "intent_out_of_scope TEXT,\n"
                               "intent_updated_at TEXT,\n"
                               "CHECK ((intent_what IS NULL) = (intent_updated_at IS NULL))"),
    });
}

std::string Schema::version4()
{
    return joinStatements({
        "ALTER TABLE epics ADD COLUMN hold_at_phase_gates INTEGER NOT NULL DEFAULT 0 CHECK (hold_at_phase_gates IN (0, 1));",
        createTable("gate_runs_v4", gateRunsColumns("'story', 'phase', 'release', 'test'",
                                                    "(kind = 'story' AND subject_kind = 'story')"
                                                    " OR (kind = 'phase' AND subject_kind = 'phase')"
                                                    " OR (kind = 'release' AND subject_kind = 'epic')"
                                                    " OR (kind = 'test' AND subject_kind = 'test')")),
        copyRows("gate_runs", "gate_runs_v4", gateRunsCopied),
        createTable("gate_run_tests_v4", gateRunTestsColumns("gate_runs_v4")),
        copyRows("gate_run_tests", "gate_run_tests_v4", gateRunTestsCopied),
        "DROP TABLE gate_run_tests;",
        "DROP TABLE gate_runs;",
        "ALTER TABLE gate_runs_v4 RENAME TO gate_runs;",
        "ALTER TABLE gate_run_tests_v4 RENAME TO gate_run_tests;",
        "CREATE INDEX gate_runs_subject ON gate_runs (subject_id, started_at);",
    });
}

std::string Schema::version5()
{
    return joinStatements({
        createTable("options", "about_kind TEXT NOT NULL CHECK (about_kind IN ('show', 'question')),\n"
                               "about_id TEXT NOT NULL,\n"
                               "position INTEGER NOT NULL CHECK (position >= 0),\n"
                               "title TEXT NOT NULL,\n"
                               "detail TEXT NOT NULL,\n"
                               "recommended INTEGER NOT NULL CHECK (recommended IN (0, 1))"),
        "CREATE UNIQUE INDEX options_position ON options (about_id, position) WHERE deleted_at IS NULL;",
        "CREATE UNIQUE INDEX options_recommended ON options (about_id) WHERE recommended = 1 AND deleted_at IS NULL;",
        "ALTER TABLE questions ADD COLUMN context TEXT;",
        "ALTER TABLE inputs ADD COLUMN option_id TEXT REFERENCES options(id);",
        "ALTER TABLE shows ADD COLUMN install TEXT CHECK (install IN ('installed', 'failed'));",
        "ALTER TABLE shows ADD COLUMN install_at TEXT CHECK ((install IS NULL) = (install_at IS NULL));",
    });
}

std::string Schema::version6()
{
    return joinStatements({
        "ALTER TABLE environments ADD COLUMN disk_returned_kb INTEGER CHECK (disk_returned_kb >= 0);",
        "ALTER TABLE environments ADD COLUMN closed_at TEXT;",
        rebuildTable("events", 6, eventsColumns(eventKindsAt6, eventSubjectKindsAtFirst, false), eventsCopied),
        eventsIndexes(),
    });
}

std::string Schema::version9()
{
    return joinStatements({
        createTable("services", "conversation_id TEXT REFERENCES conversations(id),\n"
                                "environment_id TEXT REFERENCES environments(id),\n"
                                "name TEXT NOT NULL,\n"
                                "command TEXT NOT NULL,\n"
                                "cwd TEXT NOT NULL,\n"
                                "ports TEXT,\n"
                                "url TEXT,\n"
                                "pid INTEGER CHECK (pid > 0),\n"
                                "stop_command TEXT,\n"
                                "log_path TEXT,\n"
                                "started_at TEXT NOT NULL,\n"
                                "stopped_at TEXT"),
        "CREATE INDEX services_running ON services (stopped_at) WHERE deleted_at IS NULL;",
    });
}

std::string Schema::version10()
{
    return joinStatements({
        rebuildTable("shows", 10,
                     "story_id TEXT NOT NULL REFERENCES items(id),\n"
                     "subtask_id TEXT REFERENCES subtasks(id),\n"
                     "surface_id TEXT NOT NULL REFERENCES surfaces(id),\n"
                     "conversation_id TEXT NOT NULL REFERENCES conversations(id),\n"
                     "commit_sha TEXT NOT NULL,\n"
                     "what_to_check TEXT NOT NULL,\n"
                     "shown_at TEXT NOT NULL,\n"
                     "verdict TEXT CHECK (verdict IN ('approved', 'sent_back', 'direction_right', 'redirect')),\n"
                     "verdict_at TEXT,\n"
                     "verdict_note TEXT,\n"
                     "reopened_at TEXT,\n"
                     "install TEXT CHECK (install IN ('installing', 'installed', 'failed')),\n"
                     "install_at TEXT,\n"
                     "CHECK ((verdict IS NULL) = (verdict_at IS NULL)),\n"
                     "CHECK ((install IS NULL) = (install_at IS NULL))",
                     "story_id, subtask_id, surface_id, conversation_id, commit_sha, what_to_check, shown_at, verdict,"
                     " verdict_at, verdict_note, reopened_at, install, install_at"),
        "CREATE INDEX shows_story ON shows (story_id, shown_at);",
        "CREATE INDEX shows_waiting ON shows (surface_id, shown_at) WHERE verdict IS NULL AND deleted_at IS NULL;",
    });
}

std::string Schema::version11()
{
    return joinStatements({
        "DELETE FROM inputs WHERE kind = 'housekeeping'\n"
        "AND about_id IN (SELECT id FROM housekeeping WHERE part = 'intent');",
        "DELETE FROM housekeeping WHERE part = 'intent';",
        rebuildTable("housekeeping", 11,
                     housekeepingColumns("'readme', 'patterns', 'areas', 'tests', 'surfaces', 'environments', 'scans', 'queue'"),
                     housekeepingCopied),
        housekeepingIndex(),
        rebuildTable("project", 11, "", ""),
    });
}

} // namespace quorl
