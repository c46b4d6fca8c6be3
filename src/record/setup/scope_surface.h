#pragma once

#include "record/record_schema.h"
#include "record/store_record.h"

#include <QUuid>

namespace quorl {

// A scope shows on a surface; one live link per pair.
struct ScopeSurface : StoreRecord {
    QUuid scopeID;
    QUuid surfaceID;

    ScopeSurface(const QUuid &scopeID, const QUuid &surfaceID);

    bool operator==(const ScopeSurface &) const = default;

    static const RecordSchema<ScopeSurface> schema;
};

} // namespace quorl
