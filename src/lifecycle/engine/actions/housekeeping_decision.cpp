#include "lifecycle/engine/actions/housekeeping_decision.h"

#include "app/lifecycle_hooks.h"
#include "app/model/app_model.h"
#include "app/project_manager.h"
#include "core/quorl_error.h"

namespace quorl {

QCoro::Task<void> HousekeepingDecision::decide(HousekeepingRow row, InputVerdict verdict, QPointer<AppModel> model,
                                               ProjectManagerAction ask)
{
    if (!model)
        co_return;
    if (row.part && !row.input) {
        if (verdict == InputVerdict::doIt) {
            if (ask.stage)
                ask.stage(row.part);
            else
                ask.run(FirstContact::request(row.part));
            co_return;
        }
        try {
            auto dismissing = model->dismissSetup(*row.part);
            co_await std::move(dismissing);
        } catch (...) {
            if (model)
                model->setIssue(errorDescription(std::current_exception()));
        }
        co_return;
    }
    if (!row.input)
        co_return;
    EngineHooks *engine = model->engine();
    const std::shared_ptr<LifecycleActing> acting = engine ? engine->pageActions() : nullptr;
    if (!acting) {
        model->setIssue(model->recordIssue().value_or("No project record is open."));
        co_return;
    }
    try {
        auto answering = acting->answer(*row.input, verdict, std::nullopt);
        co_await std::move(answering);
    } catch (...) {
        if (model)
            model->setIssue(errorDescription(std::current_exception()));
    }
}

} // namespace quorl
