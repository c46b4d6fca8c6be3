#include "record/vocabulary/vocabulary_history.h"

namespace quorl {

QUORL_DEFINE_STORE_ENUM(EventKind, "stage_completed", "stage_reopened", "show_recorded", "verdict", "input_opened",
                        "input_answered", "question_asked", "question_answered", "review_reported", "gate_started",
                        "gate_finished", "test_changed", "merged", "green_light", "re_plan", "picked_up",
                        "environment_closed", "report_card", "note_added", "prototype_created", "prototype_burnt",
                        "finding", "limit_hit", "limit_reset", "conversation_opened", "conversation_closed",
                        "conversation_interrupted", "warning", "item_deferred", "release_started",
                        "release_stopped", "released")

QUORL_DEFINE_STORE_ENUM(EventSubjectKind, "item", "story", "epic", "phase", "subtask", "prototype", "show", "input",
                        "question", "note", "finding", "gate_run", "test", "scope", "surface", "environment",
                        "conversation", "queue", "release", "deployment")

QUORL_DEFINE_STORE_ENUM(StretchSubjectKind, "conversation", "story", "epic", "queue", "release")

QUORL_DEFINE_STORE_ENUM(StretchKind, "working", "waiting_for_input", "waiting_to_test", "running_gate",
                        "background_task", "held_by_limit", "idle", "quorl_closed", "stopped")

} // namespace quorl
