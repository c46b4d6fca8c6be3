#pragma once

#include "lifecycle/engine/snapshot/lifecycle_overview.h"
#include "record/vocabulary/vocabulary_requests.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace quorl {

// Housekeeping rows under the heads "Item", "Where", "Age" and "Status";
// an open row carries "Do it" and "Dismiss", which hand the row and the
// verdict to `decide`.
class HousekeepingTable final : public QWidget {
    Q_OBJECT

public:
    using Decide = std::function<void(const HousekeepingRow &row, InputVerdict verdict)>;

    HousekeepingTable(std::vector<HousekeepingRow> rows, Decide decide, QWidget *parent = nullptr);

    static QString statusText(HousekeepingRow::Status status);
};

} // namespace quorl
