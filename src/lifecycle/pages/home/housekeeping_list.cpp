#include "lifecycle/pages/home/housekeeping_list.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "lifecycle/engine/actions/housekeeping_decision.h"
#include "lifecycle/engine/snapshot/lifecycle_warnings.h"
#include "lifecycle/views/cards/lifecycle_chips.h"
#include "lifecycle/views/housekeeping_table.h"
#include "platform/theme/quorl_theme.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/themed_label.h"
#include "workspace_kit/workspace_flow_layout.h"

#include <QVBoxLayout>

namespace quorl {

std::vector<HousekeepingRow> HousekeepingList::rows(const std::vector<HousekeepingRow> &rows, std::optional<int> limit)
{
    if (!limit)
        return rows;
    std::vector<HousekeepingRow> open;
    for (const HousekeepingRow &row : rows) {
        if (static_cast<int>(open.size()) >= *limit)
            break;
        if (row.status != HousekeepingRow::Status::done)
            open.push_back(row);
    }
    return open;
}

HousekeepingList::HousekeepingList(AppModel &model, const LifecycleOverview &overview, ProjectManagerAction ask,
                                   std::optional<int> limit, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("housekeepingList"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(static_cast<int>(spacing));
    if (!overview.warnings.empty()) {
        auto *chips = new QWidget;
        chips->setObjectName(QStringLiteral("home-warnings"));
        auto *flow = new WorkspaceFlowLayout(chipSpacing, chips);
        for (const std::vector<std::string> &group : LifecycleWarnings::grouped(overview.warnings))
            flow->addWidget(new WarningChip(group));
        column->addWidget(chips);
    }
    const std::vector<HousekeepingRow> shown = rows(overview.housekeeping, limit);
    if (shown.empty()) {
        auto *empty = new ThemedLabel(limit ? QStringLiteral("None open") : QStringLiteral("No findings"),
                                      LifecycleStyle::mutedForeground, QuorlTheme::font(14.4));
        empty->setObjectName(QStringLiteral("housekeepingEmpty"));
        column->addWidget(empty);
    } else {
        QPointer<AppModel> watched(&model);
        column->addWidget(new HousekeepingTable(shown, [watched, ask](const HousekeepingRow &row, InputVerdict verdict) {
            if (watched)
                startDetached(HousekeepingDecision::decide(row, verdict, watched, ask), watched->sharedLog());
        }));
    }
    column->addStretch(1);
}

} // namespace quorl
