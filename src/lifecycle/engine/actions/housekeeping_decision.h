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
// answers that input. A failure becomes the model's issue; it never throws.
struct HousekeepingDecision {
    HousekeepingDecision() = delete;
    static QCoro::Task<void> decide(HousekeepingRow row, InputVerdict verdict, QPointer<AppModel> model,
                                    ProjectManagerAction ask);
};

} // namespace quorl
