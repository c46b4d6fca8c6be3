#pragma once

#include "lifecycle/engine/snapshot/lifecycle_overview.h"
#include "platform/views/project_manager_action.h"
#include "record/vocabulary/vocabulary_requests.h"

#include <QPointer>

#include <QCoro/QCoroTask>

namespace quorl {

class AppModel;

// What a verdict on a housekeeping row does. A setup row that waits on no
// input is handed to the project manager with `doIt` and dismissed as a
// part of setup the project does without otherwise; a row with an input
// answers that input, and a `doIt` that was answered hands the work to the
// project manager. A failure becomes the model's issue; neither throws.
struct HousekeepingDecision {
    static constexpr const char *reviewRequest
        = "Run the housekeeping checks: Quorl's own findings are in Housekeeping; resolve what you can and report "
          "the rest.";

    HousekeepingDecision() = delete;
    static QCoro::Task<void> decide(HousekeepingRow row, InputVerdict verdict, QPointer<AppModel> model,
                                    ProjectManagerAction ask);
    // Runs the engine's housekeeping pass, when there is an engine, then
    // asks the project manager for the rest, whether the pass ran or not.
    static QCoro::Task<void> review(QPointer<AppModel> model, ProjectManagerAction ask);
};

} // namespace quorl
