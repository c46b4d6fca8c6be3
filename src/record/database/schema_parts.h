#pragma once

#include <string>
#include <string_view>

// Pieces shared by the ladder's steps. Every table starts with the same
// four-column head, and the tables that several steps rebuild are written
// from one definition with the word lists of each version.
namespace quorl::schema_parts {

std::string joinStatements(std::initializer_list<std::string_view> statements);

// "CREATE TABLE <name> (<head>, <columns>);"; no columns gives the head alone.
std::string createTable(std::string_view name, std::string_view columns);

// Copies every row of `from` into `to`: the head, then `copied` filled from
// `values` (expressions over `from`; empty means the same names).
std::string copyRows(std::string_view from, std::string_view to, std::string_view copied,
                     std::string_view values = {});

// Creates <table>_v<step> with `columns`, copies every row (soft-deleted
// ones too) naming the head and `copied`, drops the old table and gives the
// new one its name. `values` are the expressions read from the old table
// for `copied`, in the same order; empty means the same names. Indexes are
// the caller's to create again.
std::string rebuildTable(std::string_view table, int step, std::string_view columns, std::string_view copied,
                         std::string_view values = {});

std::string conversationsColumns(std::string_view roles, std::string_view aboutKinds);
inline constexpr std::string_view conversationsCopied =
    "role, about_kind, about_id, provider, session_id, opened_at, closed_at, interrupted_at";
std::string conversationsIndexes();

// `aboutKinds` is the CASE of kind that gives the required about_kind.
std::string inputsColumns(std::string_view kinds, std::string_view aboutKinds, std::string_view verdicts);
inline constexpr std::string_view inputsCopied =
    "kind, about_kind, about_id, surface_id, holds_up, opened_at, opened_by, minutes, answered_at, verdict, answer, "
    "holds, option_id";
std::string inputsIndexes();

inline constexpr std::string_view eventKindsAtFirst =
    "'stage_completed', 'stage_reopened', 'show_recorded', 'verdict', 'input_opened', 'input_answered', "
    "'question_asked', 'question_answered', 'review_reported', 'gate_started', 'gate_finished', 'test_changed', "
    "'merged', 'green_light', 're_plan', 'picked_up', 'shipped', 'report_card', 'note_added', 'prototype_created', "
    "'prototype_burnt', 'finding', 'limit_hit', 'limit_reset', 'conversation_opened', 'conversation_closed', "
    "'conversation_interrupted', 'warning', 'item_deferred'";
inline constexpr std::string_view eventKindsAt6 =
    "'stage_completed', 'stage_reopened', 'show_recorded', 'verdict', 'input_opened', 'input_answered', "
    "'question_asked', 'question_answered', 'review_reported', 'gate_started', 'gate_finished', 'test_changed', "
    "'merged', 'green_light', 're_plan', 'picked_up', 'shipped', 'report_card', 'note_added', 'prototype_created', "
    "'prototype_burnt', 'finding', 'limit_hit', 'limit_reset', 'conversation_opened', 'conversation_closed', "
    "'conversation_interrupted', 'warning', 'item_deferred', 'environment_closed'";
inline constexpr std::string_view eventKindsAt23 =
    "'stage_completed', 'stage_reopened', 'show_recorded', 'verdict', 'input_opened', 'input_answered', "
    "'question_asked', 'question_answered', 'review_reported', 'gate_started', 'gate_finished', 'test_changed', "
    "'merged', 'green_light', 're_plan', 'picked_up', 'shipped', 'report_card', 'note_added', 'prototype_created', "
    "'prototype_burnt', 'finding', 'limit_hit', 'limit_reset', 'conversation_opened', 'conversation_closed', "
    "'conversation_interrupted', 'warning', 'item_deferred', 'environment_closed', 'release_started', "
    "'release_stopped', 'release_built', 'epic_merged', 'conflicted', 'reconciled', 'split', 'deployed', 'smoked', "
    "'released'";
inline constexpr std::string_view eventKindsAt25 =
    "'stage_completed', 'stage_reopened', 'show_recorded', 'verdict', 'input_opened', 'input_answered', "
    "'question_asked', 'question_answered', 'review_reported', 'gate_started', 'gate_finished', 'test_changed', "
    "'merged', 'green_light', 're_plan', 'picked_up', 'report_card', 'note_added', 'prototype_created', "
    "'prototype_burnt', 'finding', 'limit_hit', 'limit_reset', 'conversation_opened', 'conversation_closed', "
    "'conversation_interrupted', 'warning', 'item_deferred', 'environment_closed', 'release_started', "
    "'release_stopped', 'release_built', 'epic_merged', 'conflicted', 'reconciled', 'split', 'deployed', 'smoked', "
    "'released'";
inline constexpr std::string_view eventKindsAt31 =
    "'stage_completed', 'stage_reopened', 'show_recorded', 'verdict', 'input_opened', 'input_answered', "
    "'question_asked', 'question_answered', 'review_reported', 'gate_started', 'gate_finished', 'test_changed', "
    "'merged', 'green_light', 're_plan', 'picked_up', 'report_card', 'note_added', 'prototype_created', "
    "'prototype_burnt', 'finding', 'limit_hit', 'limit_reset', 'conversation_opened', 'conversation_closed', "
    "'conversation_interrupted', 'warning', 'item_deferred', 'environment_closed', 'release_started', "
    "'release_stopped', 'released'";
inline constexpr std::string_view eventSubjectKindsAtFirst =
    "'item', 'story', 'epic', 'phase', 'subtask', 'prototype', 'show', 'input', 'question', 'note', 'finding', "
    "'gate_run', 'test', 'area', 'surface', 'environment', 'conversation', 'queue'";
inline constexpr std::string_view eventSubjectKindsAt13 =
    "'item', 'story', 'epic', 'phase', 'subtask', 'prototype', 'show', 'input', 'question', 'note', 'finding', "
    "'gate_run', 'test', 'scope', 'surface', 'environment', 'conversation', 'queue'";
inline constexpr std::string_view eventSubjectKindsAt23 =
    "'item', 'story', 'epic', 'phase', 'subtask', 'prototype', 'show', 'input', 'question', 'note', 'finding', "
    "'gate_run', 'test', 'scope', 'surface', 'environment', 'conversation', 'queue', 'release', 'deployment'";

std::string eventsColumns(std::string_view kinds, std::string_view subjectKinds, bool previousPlan);
inline constexpr std::string_view eventsCopied = "at, kind, subject_kind, subject_id, conversation_id, commit_sha, detail";
// The indexes events had through step 31; a step that rebuilds events after
// that makes events_released again too.
std::string eventsIndexes();

std::string housekeepingColumns(std::string_view parts);
inline constexpr std::string_view housekeepingCopied = "kind, what, why, \"where\", found_by, status, done_at, part";
std::string housekeepingIndex();

inline constexpr std::string_view stageCompletionsCopied =
    "subject_kind, subject_id, stage, completed_at, completed_by, voided_at";
std::string stageCompletionsIndex();

// `kindCheck` ties subject_kind to kind.
std::string gateRunsColumns(std::string_view kinds, std::string_view kindCheck);
inline constexpr std::string_view gateRunsCopied =
    "kind, subject_kind, subject_id, commit_sha, requested_by, started_at, finished_at, result, log_path";
std::string gateRunTestsColumns(std::string_view gateRunsTable);
inline constexpr std::string_view gateRunTestsCopied = "gate_run_id, test_id, result, duration_ms, reran";

} // namespace quorl::schema_parts
