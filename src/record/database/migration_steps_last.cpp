#include "record/database/schema.h"
#include "record/database/schema_parts.h"

// Steps 23 to 31 of the ladder: releases arrive, the old ship and triage
// paths are retired, and the release tables settle.
namespace quorl {

using namespace schema_parts;

namespace {

constexpr std::string_view environmentsCopied =
    "\"index\", mode, path, branch, in_use_by_kind, in_use_by_id, ports, stack, simulator, surface_id, setup_at,"
    " setup_log_path, disk_kb, status, disk_returned_kb, closed_at";
constexpr std::string_view stretchesCopied =
    "subject_kind, subject_id, kind, started_at, ended_at, input_tokens, output_tokens, cache_read_tokens,"
    " cache_write_tokens";
constexpr std::string_view eventsWithPlanCopied =
    "at, kind, subject_kind, subject_id, conversation_id, commit_sha, detail, previous_plan";
constexpr std::string_view releaseAboutKinds =
    "CASE kind WHEN 'look' THEN 'show' WHEN 'direction' THEN 'show' WHEN 'answer' THEN 'question'"
    " WHEN 'green_light' THEN 'epic' WHEN 'release' THEN 'release' WHEN 'split' THEN 'release'"
    " WHEN 'triage' THEN 'item' WHEN 'sign_off' THEN 'item' WHEN 'housekeeping' THEN 'finding' END";

} // namespace

std::string Schema::version23()
{
    return joinStatements({
        rebuildTable("environments", 23,
                     "\"index\" INTEGER NOT NULL CHECK (\"index\" >= 0),\n"
                     "mode TEXT NOT NULL CHECK (mode IN ('checkout', 'worktree', 'scratch')),\n"
                     "path TEXT NOT NULL,\n"
                     "branch TEXT,\n"
                     "in_use_by_kind TEXT CHECK (in_use_by_kind IN ('item', 'epic', 'prototype', 'release')),\n"
                     "in_use_by_id TEXT,\n"
                     "ports TEXT,\n"
                     "stack TEXT,\n"
                     "simulator TEXT,\n"
                     "surface_id TEXT REFERENCES surfaces(id),\n"
                     "setup_at TEXT,\n"
                     "setup_log_path TEXT,\n"
                     "disk_kb INTEGER,\n"
                     "status TEXT NOT NULL CHECK (status IN ('creating', 'up', 'removing', 'removed')),\n"
                     "disk_returned_kb INTEGER CHECK (disk_returned_kb >= 0),\n"
                     "closed_at TEXT,\n"
                     "CHECK ((\"index\" = 0) = (mode = 'checkout')),\n"
                     "CHECK ((in_use_by_kind IS NULL) = (in_use_by_id IS NULL))",
                     environmentsCopied),
        "CREATE UNIQUE INDEX environments_live_index ON environments (\"index\")\n"
        "WHERE deleted_at IS NULL AND status <> 'removed';",
        createTable("releases", "kind TEXT NOT NULL CHECK (kind IN ('major', 'minor', 'maintenance')),\n"
                                "deploys TEXT NOT NULL CHECK (deploys IN ('word', 'green')),\n"
                                "version TEXT,\n"
                                "started_at TEXT,\n"
                                "build_started_at TEXT,\n"
                                "builds INTEGER NOT NULL CHECK (builds >= 0),\n"
                                "base_commit TEXT,\n"
                                "environment_id TEXT REFERENCES environments(id),\n"
                                "agent_conversation_id TEXT REFERENCES conversations(id),\n"
                                "released_at TEXT,\n"
                                "released_commit TEXT,\n"
                                "CHECK (build_started_at IS NULL OR (started_at IS NOT NULL AND version IS NOT NULL)),\n"
                                "CHECK ((released_at IS NULL) = (released_commit IS NULL))"),
        createTable("release_epics", "release_id TEXT NOT NULL REFERENCES releases(id),\n"
                                     "epic_id TEXT NOT NULL REFERENCES epics(id),\n"
                                     "position INTEGER NOT NULL CHECK (position >= 1),\n"
                                     "merged_commit TEXT"),
        "CREATE UNIQUE INDEX release_epics_epic ON release_epics (epic_id) WHERE deleted_at IS NULL;",
        "CREATE UNIQUE INDEX release_epics_position ON release_epics (release_id, position) WHERE deleted_at IS NULL;",
        createTable("release_deployments", "release_id TEXT NOT NULL REFERENCES releases(id),\n"
                                           "deployment_id TEXT NOT NULL REFERENCES deployments(id)"),
        "CREATE UNIQUE INDEX release_deployments_pair ON release_deployments (release_id, deployment_id)"
        " WHERE deleted_at IS NULL;",
        createTable("release_conflicts", "release_id TEXT NOT NULL REFERENCES releases(id),\n"
                                         "epic_id TEXT NOT NULL REFERENCES epics(id),\n"
                                         "build INTEGER NOT NULL CHECK (build >= 1),\n"
                                         "path TEXT NOT NULL CHECK (path <> ''),\n"
                                         "reconciled_at TEXT"),
        "CREATE INDEX release_conflicts_release ON release_conflicts (release_id, build);",
        createTable("deploy_runs", "release_id TEXT NOT NULL REFERENCES releases(id),\n"
                                   "deployment_id TEXT NOT NULL REFERENCES deployments(id),\n"
                                   "step TEXT NOT NULL CHECK (step IN ('deploy', 'smoke')),\n"
                                   "commit_sha TEXT NOT NULL,\n"
                                   "started_at TEXT NOT NULL,\n"
                                   "finished_at TEXT,\n"
                                   "result TEXT CHECK (result IN ('green', 'red', 'aborted')),\n"
                                   "log_path TEXT,\n"
                                   "CHECK ((finished_at IS NULL) = (result IS NULL))"),
        "CREATE INDEX deploy_runs_release ON deploy_runs (release_id, started_at);",
        rebuildTable("events", 23, eventsColumns(eventKindsAt23, eventSubjectKindsAt23, true), eventsWithPlanCopied),
        eventsIndexes(),
        rebuildTable("stretches", 23,
                     "subject_kind TEXT NOT NULL CHECK (subject_kind IN ('conversation', 'story', 'epic', 'queue', 'release')),\n"
                     "subject_id TEXT NOT NULL,\n"
                     "kind TEXT NOT NULL CHECK (kind IN ('working', 'waiting_for_input', 'waiting_to_test', 'running_gate',"
                     " 'background_task', 'held_by_limit', 'idle', 'quorl_closed', 'stopped')),\n"
                     "started_at TEXT NOT NULL,\n"
                     "ended_at TEXT,\n"
                     "input_tokens INTEGER NOT NULL DEFAULT 0 CHECK (input_tokens >= 0),\n"
                     "output_tokens INTEGER NOT NULL DEFAULT 0 CHECK (output_tokens >= 0),\n"
                     "cache_read_tokens INTEGER NOT NULL DEFAULT 0 CHECK (cache_read_tokens >= 0),\n"
                     "cache_write_tokens INTEGER NOT NULL DEFAULT 0 CHECK (cache_write_tokens >= 0),\n"
                     "CHECK ((subject_kind = 'queue') = (kind = 'stopped')),\n"
                     "CHECK (ended_at >= started_at)",
                     stretchesCopied),
        "CREATE UNIQUE INDEX stretches_open ON stretches (subject_kind, subject_id, kind)\n"
        "WHERE ended_at IS NULL AND deleted_at IS NULL;",
        "CREATE INDEX stretches_subject ON stretches (subject_id, started_at);",
    });
}

std::string Schema::version24()
{
    return joinStatements({
        rebuildTable("conversations", 24,
                     conversationsColumns("'project_manager', 'triage', 'planner', 'coordinator', 'developer',"
                                          " 'pattern_checker', 'retro', 'release_agent', 'adhoc'",
                                          "'item', 'story', 'epic', 'release'"),
                     conversationsCopied),
        conversationsIndexes(),
        rebuildTable("inputs", 24,
                     inputsColumns("'look', 'direction', 'answer', 'green_light', 'ship', 'release', 'split', 'triage',"
                                   " 'sign_off', 'housekeeping'",
                                   "CASE kind WHEN 'look' THEN 'show' WHEN 'direction' THEN 'show' WHEN 'answer' THEN 'question'"
                                   " WHEN 'green_light' THEN 'epic' WHEN 'ship' THEN 'epic' WHEN 'release' THEN 'release'"
                                   " WHEN 'split' THEN 'release' WHEN 'triage' THEN 'item' WHEN 'sign_off' THEN 'item'"
                                   " WHEN 'housekeeping' THEN 'finding' END",
                                   "'approved', 'sent_back', 'direction_right', 'redirect', 'answered', 'green_light',"
                                   " 'release', 'hold', 'build_again', 'split', 'keep_together', 'plan_it', 'signed_off',"
                                   " 'dig_deeper', 'wont_do', 'do_it', 'dismiss'"),
                     inputsCopied),
        inputsIndexes(),
        rebuildTable("notes", 24,
                     "about_kind TEXT NOT NULL CHECK (about_kind IN ('item', 'epic', 'release')),\n"
                     "about_id TEXT NOT NULL,\n"
                     "conversation_id TEXT REFERENCES conversations(id),\n"
                     "text TEXT NOT NULL,\n"
                     "read_at TEXT",
                     "about_kind, about_id, conversation_id, text, read_at"),
        "CREATE INDEX notes_about ON notes (about_id);",
        "ALTER TABLE releases ADD COLUMN split_from_epic_id TEXT REFERENCES epics(id);",
    });
}

std::string Schema::version25()
{
    return joinStatements({
        rebuildTable("epics", 25,
                     "item_id TEXT REFERENCES items(id),\n"
                     "title TEXT NOT NULL,\n"
                     "paragraph TEXT NOT NULL,\n"
                     "leaves_out TEXT NOT NULL,\n"
                     "plan_hash TEXT,\n"
                     "green_lit_at TEXT,\n"
                     "queue_order INTEGER,\n"
                     "picked_up_at TEXT,\n"
                     "environment_id TEXT REFERENCES environments(id),\n"
                     "coordinator_conversation_id TEXT REFERENCES conversations(id),\n"
                     "report_card TEXT,\n"
                     "tonight INTEGER NOT NULL CHECK (tonight IN (0, 1)),\n"
                     "hold_at_phase_gates INTEGER NOT NULL DEFAULT 0 CHECK (hold_at_phase_gates IN (0, 1)),\n"
                     "coordinator_re_plans INTEGER NOT NULL DEFAULT 0 CHECK (coordinator_re_plans IN (0, 1)),\n"
                     "starts_after_epic_id TEXT REFERENCES epics(id),\n"
                     "retro_closed_at TEXT",
                     "item_id, title, paragraph, leaves_out, plan_hash, green_lit_at, queue_order, picked_up_at,"
                     " environment_id, coordinator_conversation_id, report_card, tonight, hold_at_phase_gates,"
                     " coordinator_re_plans, starts_after_epic_id, retro_closed_at"),
        "DELETE FROM inputs WHERE kind = 'ship';",
        rebuildTable("inputs", 25,
                     inputsColumns("'look', 'direction', 'answer', 'green_light', 'release', 'split', 'triage', 'sign_off',"
                                   " 'housekeeping'",
                                   releaseAboutKinds,
                                   "'approved', 'sent_back', 'direction_right', 'redirect', 'answered', 'green_light',"
                                   " 'release', 'build_again', 'split', 'keep_together', 'plan_it', 'signed_off',"
                                   " 'dig_deeper', 'wont_do', 'do_it', 'dismiss'"),
                     inputsCopied),
        inputsIndexes(),
        rebuildTable("events", 25, eventsColumns(eventKindsAt25, eventSubjectKindsAt23, true), eventsWithPlanCopied,
                     "at, CASE kind WHEN 'shipped' THEN 'released' ELSE kind END, subject_kind, subject_id,"
                     " conversation_id, commit_sha, detail, previous_plan"),
        eventsIndexes(),
    });
}

std::string Schema::version27()
{
    return joinStatements({
        // An epic already released through an event gets no second one.
        "INSERT INTO events (id, created_at, updated_at, deleted_at, at, kind, subject_kind, subject_id,"
        " conversation_id, commit_sha, detail, previous_plan)\n"
        "SELECT id, completed_at, completed_at, NULL, completed_at, 'released', 'epic', subject_id, NULL, NULL,"
        " 'released before releases were a page', NULL\n"
        "FROM stage_completions AS completion\n"
        "WHERE subject_kind = 'epic' AND stage = 'release' AND voided_at IS NULL AND deleted_at IS NULL\n"
        "AND NOT EXISTS (SELECT 1 FROM events WHERE events.kind = 'released'"
        " AND events.subject_id = completion.subject_id);",
        "DELETE FROM stage_completions WHERE subject_kind = 'epic' AND stage = 'release';",
        rebuildTable("stage_completions", 27,
                     "subject_kind TEXT NOT NULL CHECK (subject_kind IN ('story', 'epic', 'release')),\n"
                     "subject_id TEXT NOT NULL,\n"
                     "stage TEXT NOT NULL,\n"
                     "completed_at TEXT NOT NULL,\n"
                     "completed_by TEXT NOT NULL,\n"
                     "voided_at TEXT,\n"
                     "CHECK ((subject_kind = 'story' AND stage IN ('draft', 'subtasks', 'build', 'review', 'gate', 'merged'))"
                     " OR (subject_kind = 'epic' AND stage IN ('proposal', 'queued', 'phases', 'gate', 'retro'))"
                     " OR (subject_kind = 'release' AND stage IN ('planned', 'build', 'tests', 'deploy', 'released')))",
                     stageCompletionsCopied),
        stageCompletionsIndex(),
    });
}

std::string Schema::version28()
{
    return joinStatements({
        "UPDATE conversations SET role = 'planner' WHERE role = 'triage';",
        rebuildTable("conversations", 28,
                     conversationsColumns("'project_manager', 'planner', 'coordinator', 'developer', 'pattern_checker',"
                                          " 'retro', 'release_agent', 'adhoc'",
                                          "'item', 'story', 'epic', 'release'"),
                     conversationsCopied),
        conversationsIndexes(),
        rebuildTable("items", 28,
                     "title TEXT NOT NULL,\n"
                     "body TEXT NOT NULL,\n"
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
                     "prototype TEXT NOT NULL DEFAULT 'optional' CHECK (prototype IN ('optional', 'required', 'none')),\n"
                     "becomes TEXT CHECK (becomes IN ('story', 'epic')),\n"
                     "outcome TEXT CHECK (outcome IN ('story', 'epic')),\n"
                     "outcome_name TEXT,\n"
                     "outcome_proposed_at TEXT,\n"
                     "signed_off_at TEXT,\n"
                     "plan_item_id TEXT REFERENCES items(id) CHECK (plan_item_id <> id),\n"
                     "CHECK ((resolution IS NULL) = (resolved_at IS NULL)),\n"
                     "CHECK ((first_seen_at IS NULL) = (last_seen_at IS NULL)),\n"
                     "CHECK (last_seen_at >= first_seen_at),\n"
                     "CHECK ((outcome IS NULL) = (outcome_name IS NULL) AND (outcome IS NULL) = (outcome_proposed_at IS NULL)),\n"
                     "CHECK (signed_off_at IS NULL OR outcome IS NOT NULL OR resolution IS NOT NULL)",
                     "title, body, priority, rank, source_kind, source_count, first_seen_at, last_seen_at, resolution,"
                     " resolved_at, focus, epic_id, phase_id, plan_order, environment_id, developer_conversation_id,"
                     " ready_tonight, prototype, signed_off_at, plan_item_id",
                     "title, body, priority, rank, source_kind, source_count, first_seen_at, last_seen_at, resolution,"
                     " resolved_at, focus, epic_id, phase_id, plan_order, environment_id, developer_conversation_id,"
                     " ready_tonight, CASE prototype WHEN 'essential' THEN 'required' ELSE prototype END,"
                     " CASE WHEN resolution IS NOT NULL THEN signed_off_at END, plan_item_id"),
        "CREATE INDEX items_plan ON items (plan_item_id) WHERE plan_item_id IS NOT NULL;",
        "UPDATE inputs SET verdict = 'sent_back' WHERE kind = 'sign_off' AND verdict = 'dig_deeper';",
        rebuildTable("inputs", 28,
                     inputsColumns("'look', 'direction', 'answer', 'green_light', 'release', 'split', 'investigate',"
                                   " 'sign_off', 'housekeeping'",
                                   "CASE kind WHEN 'look' THEN 'show' WHEN 'direction' THEN 'show' WHEN 'answer' THEN 'question'"
                                   " WHEN 'green_light' THEN 'epic' WHEN 'release' THEN 'release' WHEN 'split' THEN 'release'"
                                   " WHEN 'investigate' THEN 'item' WHEN 'sign_off' THEN 'item'"
                                   " WHEN 'housekeeping' THEN 'finding' END",
                                   "'approved', 'sent_back', 'direction_right', 'redirect', 'answered', 'green_light',"
                                   " 'release', 'build_again', 'split', 'keep_together', 'investigate', 'signed_off',"
                                   " 'wont_do', 'do_it', 'dismiss'"),
                     inputsCopied,
                     "CASE kind WHEN 'triage' THEN 'investigate' ELSE kind END, about_kind, about_id, surface_id,"
                     " holds_up, opened_at, opened_by, minutes, answered_at,"
                     " CASE WHEN kind = 'triage' AND verdict IN ('plan_it', 'dig_deeper') THEN 'investigate'"
                     " ELSE verdict END, answer, holds, option_id"),
        inputsIndexes(),
        "ALTER TABLE questions ADD COLUMN previous_answer TEXT;",
        createTable("item_findings", "item_id TEXT NOT NULL REFERENCES items(id),\n"
                                     "conversation_id TEXT REFERENCES conversations(id),\n"
                                     "text TEXT NOT NULL"),
        "CREATE INDEX item_findings_item ON item_findings (item_id);",
        createTable("outcome_stories", "item_id TEXT NOT NULL REFERENCES items(id),\n"
                                       "position INTEGER NOT NULL CHECK (position >= 0),\n"
                                       "title TEXT NOT NULL"),
        "CREATE UNIQUE INDEX outcome_stories_live ON outcome_stories (item_id, position) WHERE deleted_at IS NULL;",
    });
}

std::string Schema::version31()
{
    return joinStatements({
        "DROP TABLE deploy_runs;",
        "DROP TABLE release_conflicts;",
        // Reads build_started_at before the rebuild drops it.
        "UPDATE releases SET version = NULL, base_commit = NULL WHERE released_at IS NULL AND build_started_at IS NULL;",
        rebuildTable("releases", 31,
                     "kind TEXT NOT NULL CHECK (kind IN ('major', 'minor', 'maintenance')),\n"
                     "deploys TEXT NOT NULL CHECK (deploys IN ('word', 'green')),\n"
                     "version TEXT,\n"
                     "started_at TEXT,\n"
                     "base_commit TEXT,\n"
                     "environment_id TEXT REFERENCES environments(id),\n"
                     "agent_conversation_id TEXT REFERENCES conversations(id),\n"
                     "released_at TEXT,\n"
                     "released_commit TEXT,\n"
                     "CHECK (version IS NULL OR started_at IS NOT NULL),\n"
                     "CHECK ((released_at IS NULL) = (released_commit IS NULL))",
                     "kind, deploys, version, started_at, base_commit, environment_id, agent_conversation_id,"
                     " released_at, released_commit"),
        "ALTER TABLE release_epics DROP COLUMN merged_commit;",
        "DELETE FROM stage_completions WHERE subject_kind = 'release' AND stage IN ('build', 'tests', 'deploy');",
        "DELETE FROM inputs WHERE kind IN ('release', 'split');",
        rebuildTable("inputs", 31,
                     inputsColumns("'look', 'direction', 'answer', 'green_light', 'investigate', 'sign_off', 'housekeeping'",
                                   "CASE kind WHEN 'look' THEN 'show' WHEN 'direction' THEN 'show' WHEN 'answer' THEN 'question'"
                                   " WHEN 'green_light' THEN 'epic' WHEN 'investigate' THEN 'item' WHEN 'sign_off' THEN 'item'"
                                   " WHEN 'housekeeping' THEN 'finding' END",
                                   "'approved', 'sent_back', 'direction_right', 'redirect', 'answered', 'green_light',"
                                   " 'investigate', 'signed_off', 'wont_do', 'do_it', 'dismiss'"),
                     inputsCopied),
        inputsIndexes(),
        "DELETE FROM events WHERE kind IN ('release_built', 'epic_merged', 'conflicted', 'reconciled', 'split',"
        " 'deployed', 'smoked');",
        rebuildTable("events", 31, eventsColumns(eventKindsAt31, eventSubjectKindsAt23, true), eventsWithPlanCopied),
        eventsIndexes(),
    });
}

} // namespace quorl
