#include "record/database/schema.h"
#include "record/database/schema_parts.h"

// Steps 13 to 22 of the ladder: areas become scopes, the roles and requests
// are reworked, and release deploys move into deployments.
namespace quorl {

using namespace schema_parts;

std::string Schema::version13()
{
    return joinStatements({
        "ALTER TABLE areas RENAME TO scopes;",
        "ALTER TABLE area_paths RENAME TO scope_paths;",
        "ALTER TABLE area_surfaces RENAME TO scope_surfaces;",
        "ALTER TABLE item_areas RENAME TO item_scopes;",
        "ALTER TABLE test_areas RENAME TO test_scopes;",
        "ALTER TABLE scope_paths RENAME COLUMN area_id TO scope_id;",
        "ALTER TABLE scope_surfaces RENAME COLUMN area_id TO scope_id;",
        "ALTER TABLE item_scopes RENAME COLUMN area_id TO scope_id;",
        "ALTER TABLE test_scopes RENAME COLUMN area_id TO scope_id;",
        "DROP INDEX areas_name;",
        "DROP INDEX area_surfaces_pair;",
        "DROP INDEX item_areas_pair;",
        "DROP INDEX test_areas_pair;",
        "CREATE UNIQUE INDEX scopes_name ON scopes (name) WHERE deleted_at IS NULL;",
        "CREATE UNIQUE INDEX scope_surfaces_pair ON scope_surfaces (scope_id, surface_id) WHERE deleted_at IS NULL;",
        "CREATE UNIQUE INDEX item_scopes_pair ON item_scopes (item_id, scope_id) WHERE deleted_at IS NULL;",
        "CREATE UNIQUE INDEX test_scopes_pair ON test_scopes (test_id, scope_id) WHERE deleted_at IS NULL;",
        rebuildTable("events", 13, eventsColumns(eventKindsAt6, eventSubjectKindsAt13, true),
                     "at, kind, subject_kind, subject_id, conversation_id, commit_sha, detail, previous_plan",
                     "at, kind, CASE subject_kind WHEN 'area' THEN 'scope' ELSE subject_kind END, subject_id,"
                     " conversation_id, commit_sha, detail, previous_plan"),
        eventsIndexes(),
        rebuildTable("housekeeping", 13,
                     housekeepingColumns("'readme', 'patterns', 'scopes', 'tests', 'surfaces', 'environments', 'scans', 'queue'"),
                     housekeepingCopied,
                     "kind, what, why, \"where\", found_by, status, done_at,"
                     " CASE part WHEN 'areas' THEN 'scopes' ELSE part END"),
        housekeepingIndex(),
    });
}

std::string Schema::version20()
{
    return joinStatements({
        rebuildTable("items", 20,
                     "title TEXT NOT NULL,\n"
                     "body TEXT NOT NULL,\n"
                     "type TEXT NOT NULL CHECK (type IN ('feature', 'maintenance')),\n"
                     "priority TEXT NOT NULL CHECK (priority IN ('unsorted', 'low', 'normal', 'high')),\n"
                     "rank INTEGER NOT NULL,\n"
                     "source_kind TEXT NOT NULL CHECK (source_kind IN ('errors', 'logs', 'feedback', 'person', 'story')),\n"
                     "source_count INTEGER NOT NULL CHECK (source_count >= 1),\n"
                     "first_seen_at TEXT,\n"
                     "last_seen_at TEXT,\n"
                     "resolution TEXT CHECK (resolution IN ('story', 'planned', 'wont_do')),\n"
                     "resolved_at TEXT,\n"
                     "focus TEXT,\n"
                     "epic_id TEXT REFERENCES epics(id),\n"
                     "phase_id TEXT REFERENCES phases(id),\n"
                     "plan_order INTEGER,\n"
                     "environment_id TEXT REFERENCES environments(id),\n"
                     "developer_conversation_id TEXT REFERENCES conversations(id),\n"
                     "ready_tonight INTEGER NOT NULL CHECK (ready_tonight IN (0, 1)),\n"
                     "prototype TEXT NOT NULL DEFAULT 'optional' CHECK (prototype IN ('optional', 'essential', 'none')),\n"
                     "signed_off_at TEXT,\n"
                     "person_edited_at TEXT,\n"
                     "plan_item_id TEXT REFERENCES items(id) CHECK (plan_item_id <> id),\n"
                     "CHECK ((resolution IS NULL) = (resolved_at IS NULL)),\n"
                     "CHECK ((first_seen_at IS NULL) = (last_seen_at IS NULL)),\n"
                     "CHECK (last_seen_at >= first_seen_at)",
                     "title, body, type, priority, rank, source_kind, source_count, first_seen_at, last_seen_at,"
                     " resolution, resolved_at, focus, epic_id, phase_id, plan_order, environment_id,"
                     " developer_conversation_id, ready_tonight, prototype, signed_off_at, person_edited_at",
                     "title, body, type, priority, rank, source_kind, source_count, first_seen_at, last_seen_at,"
                     " CASE resolution WHEN 'epic' THEN 'planned' ELSE resolution END, resolved_at, focus, epic_id,"
                     " phase_id, plan_order, environment_id, developer_conversation_id, ready_tonight, prototype,"
                     " signed_off_at, person_edited_at"),
        "CREATE INDEX items_plan ON items (plan_item_id) WHERE plan_item_id IS NOT NULL;",
        // A planner-coordinator was a coordinator when it worked on an epic,
        // which its about kind or any epic's coordinator id shows.
        rebuildTable("conversations", 20,
                     conversationsColumns("'project_manager', 'triage', 'planner', 'coordinator', 'developer',"
                                          " 'pattern_checker', 'retro', 'adhoc'",
                                          "'item', 'story', 'epic'"),
                     conversationsCopied,
                     "CASE role WHEN 'spike' THEN 'planner' WHEN 'reviewer' THEN 'pattern_checker'"
                     " WHEN 'planner_coordinator' THEN CASE WHEN about_kind = 'epic' OR id IN"
                     " (SELECT coordinator_conversation_id FROM epics WHERE coordinator_conversation_id IS NOT NULL)"
                     " THEN 'coordinator' ELSE 'planner' END ELSE role END,"
                     " about_kind, about_id, provider, session_id, opened_at, closed_at, interrupted_at"),
        conversationsIndexes(),
        // Reads the conversations as just rewritten, deleted ones included.
        rebuildTable("inputs", 20,
                     inputsColumns("'look', 'direction', 'answer', 'green_light', 'ship', 'triage', 'sign_off', 'housekeeping'",
                                   "CASE kind WHEN 'look' THEN 'show' WHEN 'direction' THEN 'show'"
                                   " WHEN 'answer' THEN 'question' WHEN 'green_light' THEN 'epic' WHEN 'ship' THEN 'epic'"
                                   " WHEN 'triage' THEN 'item' WHEN 'sign_off' THEN 'item' WHEN 'housekeeping' THEN 'finding' END",
                                   "'approved', 'sent_back', 'direction_right', 'redirect', 'answered', 'green_light',"
                                   " 'release', 'hold', 'plan_it', 'signed_off', 'dig_deeper', 'wont_do', 'do_it', 'dismiss'"),
                     inputsCopied,
                     "CASE WHEN kind = 'triage'"
                     " AND EXISTS (SELECT 1 FROM conversations AS c WHERE c.about_id = inputs.about_id AND c.role = 'planner')"
                     " AND NOT EXISTS (SELECT 1 FROM conversations AS c WHERE c.about_id = inputs.about_id AND c.role = 'triage')"
                     " THEN 'sign_off' ELSE kind END,"
                     " about_kind, about_id, surface_id, holds_up, opened_at, opened_by, minutes, answered_at,"
                     " CASE WHEN verdict IN ('make_story', 'plan_epic') THEN CASE WHEN EXISTS"
                     " (SELECT 1 FROM conversations AS c WHERE c.about_id = inputs.about_id AND c.role = 'triage')"
                     " THEN 'plan_it' ELSE 'signed_off' END ELSE verdict END,"
                     " answer, holds, option_id"),
        inputsIndexes(),
    });
}

std::string Schema::version21()
{
    return joinStatements({
        rebuildTable("stage_completions", 21,
                     "subject_kind TEXT NOT NULL CHECK (subject_kind IN ('story', 'epic', 'release')),\n"
                     "subject_id TEXT NOT NULL,\n"
                     "stage TEXT NOT NULL,\n"
                     "completed_at TEXT NOT NULL,\n"
                     "completed_by TEXT NOT NULL,\n"
                     "voided_at TEXT,\n"
                     "CHECK ((subject_kind = 'story' AND stage IN ('draft', 'subtasks', 'build', 'review', 'gate', 'merged'))"
                     " OR (subject_kind = 'epic' AND stage IN ('proposal', 'queued', 'phases', 'gate', 'release', 'retro'))"
                     " OR (subject_kind = 'release' AND stage IN ('planned', 'build', 'tests', 'deploy', 'released')))",
                     stageCompletionsCopied,
                     "subject_kind, subject_id,"
                     " CASE WHEN subject_kind = 'epic' AND stage = 'release' THEN 'gate'"
                     " WHEN subject_kind = 'epic' AND stage = 'ship' THEN 'release' ELSE stage END,"
                     " completed_at, completed_by, voided_at"),
        stageCompletionsIndex(),
        createTable("gate_runs_v21", gateRunsColumns("'story', 'phase', 'epic', 'release', 'test'", "subject_kind = kind")),
        copyRows("gate_runs", "gate_runs_v21", gateRunsCopied,
                 "CASE kind WHEN 'release' THEN 'epic' ELSE kind END, subject_kind, subject_id, commit_sha,"
                 " requested_by, started_at, finished_at, result, log_path"),
        createTable("gate_run_tests_v21", gateRunTestsColumns("gate_runs_v21")),
        copyRows("gate_run_tests", "gate_run_tests_v21", gateRunTestsCopied),
        "DROP TABLE gate_run_tests;",
        "DROP TABLE gate_runs;",
        "ALTER TABLE gate_runs_v21 RENAME TO gate_runs;",
        "ALTER TABLE gate_run_tests_v21 RENAME TO gate_run_tests;",
        "CREATE INDEX gate_runs_subject ON gate_runs (subject_id, started_at);",
    });
}

std::string Schema::version22()
{
    // Ids are random version-4 UUIDs in lower case; times are the record's
    // 24-character UTC form.
    constexpr std::string_view newID =
        "lower(hex(randomblob(4))) || '-' || lower(hex(randomblob(2))) || '-4' || substr(lower(hex(randomblob(2))), 2)"
        " || '-' || substr('89ab', 1 + abs(random() % 4), 1) || substr(lower(hex(randomblob(2))), 2)"
        " || '-' || lower(hex(randomblob(6)))";
    constexpr std::string_view now = "strftime('%Y-%m-%dT%H:%M:%fZ', 'now')";
    const std::string deployTest = "SELECT command FROM tests WHERE deleted_at IS NULL AND gate = 'release'"
                                   " AND kind = 'deploy' AND name = 'Release deploy' AND status = 'approved'"
                                   " ORDER BY rowid LIMIT 1";
    const std::string smokeTest = "SELECT command FROM tests WHERE deleted_at IS NULL AND gate = 'release'"
                                  " AND kind = 'smoke' AND name = 'Release smoke' AND status = 'approved'"
                                  " ORDER BY rowid LIMIT 1";
    return joinStatements({
        createTable("deployments", "name TEXT NOT NULL CHECK (name <> ''),\n"
                                   "position INTEGER NOT NULL CHECK (position >= 1),\n"
                                   "deploy_command TEXT NOT NULL CHECK (deploy_command <> ''),\n"
                                   "smoke_command TEXT CHECK (smoke_command <> ''),\n"
                                   "cwd TEXT"),
        "CREATE UNIQUE INDEX deployments_name ON deployments (name) WHERE deleted_at IS NULL;",
        "CREATE TEMP TABLE deploy_targets AS\n"
        "SELECT target, row_number() OVER (ORDER BY target <> 'development', target) AS position FROM (\n"
        "SELECT DISTINCT deploy_target AS target FROM epics WHERE deploy_target <> 'none'\n"
        "UNION SELECT 'production' WHERE NOT EXISTS (SELECT 1 FROM epics WHERE deploy_target <> 'none'));",
        "INSERT INTO deployments (id, created_at, updated_at, deleted_at, name, position, deploy_command,"
        " smoke_command, cwd)\nSELECT " + std::string(newID) + ", " + std::string(now) + ", " + std::string(now)
            + ", NULL, target, position, 'export QUORL_TARGET=' || target || '; ' || deploy.command,"
              " CASE WHEN smoke.command IS NULL THEN NULL ELSE 'export QUORL_TARGET=' || target || '; ' || smoke.command END,"
              " NULL\nFROM deploy_targets JOIN (" + deployTest + ") AS deploy LEFT JOIN (" + smokeTest
            + ") AS smoke ON 1 ORDER BY position;",
        "UPDATE tests SET deleted_at = " + std::string(now) + ", updated_at = " + std::string(now)
            + "\nWHERE deleted_at IS NULL AND gate = 'release'"
              " AND ((kind = 'deploy' AND name = 'Release deploy') OR (kind = 'smoke' AND name = 'Release smoke'));",
        "DROP TABLE deploy_targets;",
    });
}

} // namespace quorl
