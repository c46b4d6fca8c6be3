#include "lifecycle/engine/actions/housekeeping_decision.h"

#include "app/lifecycle_hooks.h"
#include "app/model/app_model.h"
#include "app/project_manager.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/engine_handle.h"

namespace quorl {

namespace {

void housekeepingStage(const ProjectManagerAction &ask, SetupPart part)
{
    if (ask.stage)
        ask.stage(part);
    else
        ask.run(FirstContact::request(part));
}

} // namespace

QCoro::Task<void> HousekeepingDecision::decide(HousekeepingRow row, InputVerdict verdict, QPointer<AppModel> model,
                                               ProjectManagerAction ask)
{
    if (!model)
        co_return;
    if (row.part && !row.input) {
        if (verdict == InputVerdict::doIt) {
            housekeepingStage(ask, *row.part);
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
    std::exception_ptr failure;
    try {
        // Throws the record's issue, or that no record is open.
        const std::shared_ptr<LifecycleActing> acting = model->actions();
        auto answering = acting->answer(*row.input, verdict, std::nullopt);
        co_await std::move(answering);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (model)
            model->setIssue(errorDescription(failure));
        co_return;
    }
    // The work is asked for only once the person's answer is stored.
    if (verdict != InputVerdict::doIt)
        co_return;
    if (row.part)
        housekeepingStage(ask, *row.part);
    else
        ask.run(row.what);
}

QCoro::Task<void> HousekeepingDecision::review(QPointer<AppModel> model, ProjectManagerAction ask)
{
    if (!model)
        co_return;
    if (const EngineHandle engine(*model); engine.isOpen()) {
        std::exception_ptr failure;
        try {
            auto pass = engine.run(&LifecycleEngine::housekeeping);
            co_await std::move(pass);
        } catch (...) {
            failure = std::current_exception();
        }
        if (failure && model)
            model->setIssue("Housekeeping could not run: " + errorDescription(failure));
    }
    ask.run(std::string(reviewRequest));
}

} // namespace quorl
