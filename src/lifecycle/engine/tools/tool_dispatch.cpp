#include "core/quorl_error.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/tools/completion_tools.h"
#include "lifecycle/engine/tools/conversation_tools.h"
#include "lifecycle/engine/tools/gate_tools.h"
#include "lifecycle/engine/tools/merge_tools.h"
#include "lifecycle/engine/tools/planning_tools.h"
#include "lifecycle/engine/tools/project_settings_tools.h"
#include "lifecycle/engine/tools/project_setup_tools.h"
#include "lifecycle/engine/tools/re_plan_tool.h"
#include "lifecycle/engine/tools/read_record_tool.h"
#include "lifecycle/engine/tools/release_tools.h"
#include "lifecycle/engine/tools/released_tool.h"
#include "lifecycle/engine/tools/review_tools.h"
#include "lifecycle/engine/tools/service_tools.h"
#include "lifecycle/engine/tools/show_tools.h"
#include "lifecycle/engine/tools/test_catalogue_tools.h"
#include "lifecycle/engine/tools/write_item_tool.h"
#include "lifecycle/engine/tools/write_plan_tool.h"
#include "lifecycle/engine/tools/write_story_tool.h"
#include "lifecycle/engine/tools/write_subtasks_tool.h"

#include <map>

namespace quorl {

namespace {

// A tool's handler: it holds the engine it is given for its whole length.
using ToolHandler = QCoro::Task<JSONValue> (*)(std::shared_ptr<LifecycleEngine>, LifecycleCaller, ToolArguments);

[[noreturn]] void noSuchTool(const std::string &tool)
{
    throw QuorlError("Quorl has no tool named " + tool + ".");
}

} // namespace

// Names compare exactly, case and blanks included. Each handler is called by
// name and awaited in place; one that is not built yet is refused like a
// name outside the tool set, so an agent never reaches half a tool.
QCoro::Task<JSONValue> LifecycleEngine::perform(std::string tool, LifecycleCaller caller, ToolArguments arguments)
{
    const std::shared_ptr<LifecycleEngine> self = held();
    // The one handler that stays a member: it is virtual, and tests stand in
    // for it.
    if (tool == "start_planning") {
        auto planning = startPlanning(std::move(caller), std::move(arguments));
        co_return co_await std::move(planning);
    }
    static const std::map<std::string, ToolHandler> tools = {
        {"read_record", &readRecord},
        {"defer_to_item", &deferToItem},
        {"record_finding", &recordFinding},
        {"propose_outcome", &proposeOutcome},
        {"record_prototype", &recordPrototype},
        {"set_scope", &setScope},
        {"set_surface", &setSurface},
        {"finding", &finding},
        {"finding_done", &findingDone},
        {"propose_test", &proposeTest},
        {"approve_test", &approveTest},
        {"retire_test", &retireTest},
        {"set_project_settings", &setProjectSettings},
        {"resolve_setup", &resolveSetup},
        {"note", &note},
        {"ask", &ask},
        {"answer_question", &answerQuestion},
        {"message", &messageAgent},
        {"report_review", &reportReview},
        {"write_report_card", &writeReportCard},
        {"complete_build", &completeBuild},
        {"complete_review", &completeReview},
        {"start_retro", &startRetroCall},
        {"change_tests", &changeTests},
        {"run_gate", &runGate},
        {"cancel_gate", &cancelGateTool},
        {"record_show", &recordShow},
        {"reopen_signoff", &reopenSignoff},
        {"register_service", &registerService},
        {"unregister_service", &unregisterService},
        {"service_started", &serviceStarted},
        {"merge", &mergeTool},
        {"drop_story", &dropStory},
        {"write_subtasks", &writeSubtasksTool},
        {"write_item", &writeItem},
        {"write_story", &writeStory},
        {"write_plan", &writePlan},
        {"submit_plan", &submitPlan},
        {"re_plan", &rePlan},
        {"freshness_check", &freshnessCheck},
        {"set_release_gate", &setReleaseGate},
        {"set_deployment", &setDeploymentTool},
        {"released", &releasedCall},
    };
    if (const auto found = tools.find(tool); found != tools.end()) {
        auto handling = found->second(self, std::move(caller), std::move(arguments));
        co_return co_await std::move(handling);
    }
    noSuchTool(tool);
    co_return JSONValue();
}

} // namespace quorl
