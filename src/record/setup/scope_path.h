#pragma once

#include "record/record_schema.h"
#include "record/store_record.h"

#include <QUuid>

#include <string>

namespace quorl {

// One path pattern of a scope's files. A scope may hold a pattern twice.
struct ScopePath : StoreRecord {
    QUuid scopeID;
    std::string pattern;

    ScopePath(const QUuid &scopeID, std::string pattern);

    bool operator==(const ScopePath &) const = default;

    static const RecordSchema<ScopePath> schema;
};

} // namespace quorl
