#pragma once

#include "lifecycle/engine/snapshot/lifecycle_overview.h"
#include "platform/views/project_manager_action.h"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <vector>

namespace quorl {

class AppModel;

// The project's housekeeping as the overview gives it: the record's
// warnings as grouped chips, then the rows the person decides on. Home
// shows the first few open rows; the project manager's window shows all.
// It keeps nothing and acts only through the housekeeping decision.
class HousekeepingList final : public QWidget {
    Q_OBJECT
public:
    static constexpr double spacing = 14.4;
    static constexpr double chipSpacing = 7.2;

    HousekeepingList(AppModel &model, const LifecycleOverview &overview, ProjectManagerAction ask,
                     std::optional<int> limit, QWidget *parent = nullptr);

    // Every row without a limit; with one, the first `limit` rows that are
    // not done.
    static std::vector<HousekeepingRow> rows(const std::vector<HousekeepingRow> &rows, std::optional<int> limit);
};

} // namespace quorl
