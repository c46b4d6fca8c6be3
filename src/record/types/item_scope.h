#pragma once

#include "record/record_schema.h"
#include "record/store_record.h"

#include <QUuid>

namespace quorl {

// An item or story touches a scope; one live link per pair.
struct ItemScope : StoreRecord {
    QUuid itemID;
    QUuid scopeID;

    ItemScope(const QUuid &itemID, const QUuid &scopeID);

    bool operator==(const ItemScope &) const = default;

    static const RecordSchema<ItemScope> schema;
};

} // namespace quorl
