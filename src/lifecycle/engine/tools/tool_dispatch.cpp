#include "lifecycle/engine/lifecycle_engine.h"

#include "core/quorl_error.h"

#include <map>

namespace quorl {

namespace {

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
    // The one handler that only reads, and so is const.
    if (tool == "read_record") {
        auto reading = readRecord(std::move(caller), std::move(arguments));
        co_return co_await std::move(reading);
    }
    using Handler = QCoro::Task<JSONValue> (LifecycleEngine::*)(LifecycleCaller, ToolArguments);
    static const std::map<std::string, Handler> handlers = {
        {"note", &LifecycleEngine::note},
        {"ask", &LifecycleEngine::ask},
        {"answer_question", &LifecycleEngine::answerQuestion},
        {"message", &LifecycleEngine::messageAgent},
        {"defer_to_item", &LifecycleEngine::deferToItem},
        {"record_finding", &LifecycleEngine::recordFinding},
        {"propose_outcome", &LifecycleEngine::proposeOutcome},
        {"record_prototype", &LifecycleEngine::recordPrototype},
        {"set_scope", &LifecycleEngine::setScope},
        {"set_surface", &LifecycleEngine::setSurface},
        {"finding", &LifecycleEngine::finding},
        {"finding_done", &LifecycleEngine::findingDone},
        {"set_project_settings", &LifecycleEngine::setProjectSettings},
        {"resolve_setup", &LifecycleEngine::resolveSetup},
        {"propose_test", &LifecycleEngine::proposeTest},
        {"approve_test", &LifecycleEngine::approveTest},
        {"retire_test", &LifecycleEngine::retireTest},
        {"register_service", &LifecycleEngine::registerService},
        {"unregister_service", &LifecycleEngine::unregisterService},
        {"service_started", &LifecycleEngine::serviceStarted},
        {"change_tests", &LifecycleEngine::changeTests},
        {"run_gate", &LifecycleEngine::runGate},
        {"cancel_gate", &LifecycleEngine::cancelGateTool},
        {"record_show", &LifecycleEngine::recordShow},
        {"reopen_signoff", &LifecycleEngine::reopenSignoff},
        {"merge", &LifecycleEngine::mergeTool},
        {"drop_story", &LifecycleEngine::dropStory},
        {"report_review", &LifecycleEngine::reportReview},
        {"write_report_card", &LifecycleEngine::writeReportCard},
        {"complete_build", &LifecycleEngine::completeBuild},
        {"complete_review", &LifecycleEngine::completeReview},
        {"start_retro", &LifecycleEngine::startRetroCall},
        {"write_subtasks", &LifecycleEngine::writeSubtasksTool},
        {"write_item", &LifecycleEngine::writeItem},
        {"write_story", &LifecycleEngine::writeStory},
        {"write_plan", &LifecycleEngine::writePlan},
        {"submit_plan", &LifecycleEngine::submitPlan},
        {"re_plan", &LifecycleEngine::rePlan},
        {"freshness_check", &LifecycleEngine::freshnessCheck},
        {"start_planning", &LifecycleEngine::startPlanning},
        {"set_release_gate", &LifecycleEngine::setReleaseGate},
        {"set_deployment", &LifecycleEngine::setDeploymentTool},
        {"released", &LifecycleEngine::releasedCall},
    };
    if (const auto found = handlers.find(tool); found != handlers.end()) {
        auto handling = (this->*found->second)(std::move(caller), std::move(arguments));
        co_return co_await std::move(handling);
    }
    noSuchTool(tool);
    co_return JSONValue();
}

} // namespace quorl
