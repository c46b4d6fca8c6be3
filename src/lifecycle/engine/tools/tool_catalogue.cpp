#include "lifecycle/engine/tools/tool_catalogue.h"

#include "record/vocabulary/vocabulary_conversations.h"

namespace quorl {

namespace {

using Role = ConversationRole;

const std::string planner = "the planner";
const std::string developer = "the developer";
const std::string epicsCoordinator = "the epic's coordinator";
const std::string projectManager = "the project manager";

} // namespace

namespace ToolCatalogue {

// The names are the contract with the bridge, which offers them to the
// agent; its catalogue is held to this one by a test.
const std::vector<std::string> &list()
{
    static const std::vector<std::string> list{
        "note",          "ask",            "answer_question",  "message",          "defer_to_item",
        "write_item",    "record_finding", "propose_outcome",  "write_subtasks",   "record_prototype",
        "record_show",   "reopen_signoff", "complete_build",   "complete_review",  "change_tests",
        "run_gate",      "cancel_gate",    "merge",            "report_review",    "write_story",
        "write_plan",    "submit_plan",    "re_plan",          "freshness_check",  "drop_story",
        "start_retro",   "write_report_card", "propose_test",  "approve_test",     "retire_test",
        "set_scope",     "set_surface",    "set_release_gate", "set_deployment",   "released",
        "finding",       "finding_done",   "read_record",      "start_planning",   "set_project_settings",
        "resolve_setup", "register_service", "unregister_service", "service_started",
    };
    return list;
}

const std::set<std::string> &names()
{
    static const std::set<std::string> names(list().begin(), list().end());
    return names;
}

const std::set<std::string> &setupTools()
{
    static const std::set<std::string> names{"set_project_settings", "resolve_setup"};
    return names;
}

const std::set<std::string> &serviceTools()
{
    static const std::set<std::string> names{"register_service", "unregister_service", "service_started"};
    return names;
}

// The table checks the role only; a handler holds a caller to its own
// epic or release, which is why some refusals already say so.
const std::map<std::string, ToolPermission> &permissions()
{
    static const std::map<std::string, ToolPermission> table{
        {"answer_question", {{Role::coordinator, Role::projectManager}, "the coordinator or the project manager"}},
        {"message",
         {{Role::coordinator, Role::projectManager},
          "the coordinator or the project manager; a developer asks instead"}},
        {"write_item", {{Role::planner}, planner}},
        {"record_finding", {{Role::planner}, planner}},
        {"propose_outcome", {{Role::planner}, planner}},
        {"write_subtasks", {{Role::developer}, "the story's developer"}},
        {"record_prototype", {{Role::planner}, planner}},
        {"record_show", {{Role::developer, Role::planner}, "the developer or the planner"}},
        {"reopen_signoff", {{Role::developer}, developer}},
        {"complete_build", {{Role::developer}, developer}},
        {"complete_review", {{Role::developer}, developer}},
        {"change_tests", {{Role::developer, Role::coordinator}, "the developer or the coordinator"}},
        {"run_gate",
         {{Role::developer, Role::coordinator, Role::releaseAgent},
          "the developer, the coordinator for its own epic, or the release agent for its release (the person "
          "and Quorl run gates from the app)"}},
        {"cancel_gate",
         {{Role::developer, Role::coordinator, Role::releaseAgent},
          "the developer, the coordinator for its own epic, or the release agent for its release (the person "
          "cancels a gate from the app)"}},
        {"merge", {{Role::developer}, "the developer (or Quorl, on request)"}},
        {"report_review", {{Role::patternChecker}, "the pattern checker"}},
        {"write_story", {{Role::planner}, planner}},
        {"write_plan", {{Role::planner}, planner}},
        {"submit_plan", {{Role::planner}, planner}},
        {"re_plan", {{Role::coordinator}, epicsCoordinator}},
        {"freshness_check", {{Role::coordinator}, epicsCoordinator}},
        {"drop_story", {{Role::coordinator}, epicsCoordinator}},
        {"start_retro", {{Role::coordinator}, epicsCoordinator}},
        {"write_report_card", {{Role::retro}, "the retro"}},
        {"propose_test",
         {{Role::developer, Role::planner, Role::coordinator, Role::projectManager},
          "the developer, the planner, the coordinator or the project manager"}},
        {"approve_test", {{Role::projectManager}, projectManager}},
        {"retire_test", {{Role::projectManager}, projectManager}},
        {"set_scope", {{Role::projectManager}, projectManager}},
        {"set_surface", {{Role::projectManager}, projectManager}},
        {"set_release_gate", {{Role::projectManager}, projectManager}},
        {"set_deployment", {{Role::projectManager}, projectManager}},
        {"released", {{Role::releaseAgent}, "the release agent"}},
        {"finding", {{Role::projectManager}, projectManager}},
        {"finding_done", {{Role::projectManager}, projectManager}},
        {"start_planning", {{Role::projectManager}, projectManager}},
        {"set_project_settings", {{Role::projectManager}, projectManager}},
        {"resolve_setup", {{Role::projectManager}, projectManager}},
    };
    return table;
}

} // namespace ToolCatalogue

} // namespace quorl
