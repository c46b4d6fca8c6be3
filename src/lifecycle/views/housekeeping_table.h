#pragma once

#include "lifecycle/engine/snapshot/lifecycle_overview.h"
#include "record/vocabulary/vocabulary_requests.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace quorl {

// Housekeeping rows under the heads "Item", "Where", "Age" and "Status",
// done rows muted. A proposed row carries "Resolve" and a dismiss button,
// which hand the row and the verdict to `decide`; the table never acts on
// the record itself.
class HousekeepingTable final : public QWidget {
    Q_OBJECT

public:
    using Decide = std::function<void(const HousekeepingRow &row, InputVerdict verdict)>;

    HousekeepingTable(std::vector<HousekeepingRow> rows, Decide decide, QWidget *parent = nullptr);

    static QString statusText(HousekeepingRow::Status status);
    // "Proposed", or "Set up" on a part of setup.
    static QString proposedText(const HousekeepingRow &row);
    // The hover text of "Resolve": what the project manager is asked.
    static QString resolveHelp(const HousekeepingRow &row);
    // "Dismiss", or "None for this project" on a part of setup.
    static QString dismissText(const HousekeepingRow &row);
};

} // namespace quorl
