#pragma once

#include "record/record_schema.h"
#include "record/store_record.h"

#include <QUuid>

#include <optional>
#include <string>

namespace quorl {

// One thing a planner established about an item while working it out.
struct ItemFinding : StoreRecord {
    QUuid itemID;
    std::optional<QUuid> conversationID;
    std::string text;

    ItemFinding(const QUuid &itemID, const std::optional<QUuid> &conversationID, std::string text);

    bool operator==(const ItemFinding &) const = default;

    static const RecordSchema<ItemFinding> schema;
};

} // namespace quorl
