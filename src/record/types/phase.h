#pragma once

#include "record/record_schema.h"
#include "record/store_record.h"

#include <QUuid>

#include <cstdint>
#include <string>

namespace quorl {

// One step of an epic's plan, cut by dependency, with what its tests prove.
// Phases are read in the order of `position`.
struct Phase : StoreRecord {
    QUuid epicID;
    std::int64_t position;
    std::string name;
    std::string proves;

    Phase(const QUuid &epicID, std::int64_t position, std::string name, std::string proves);

    bool operator==(const Phase &) const = default;

    static const RecordSchema<Phase> schema;
};

} // namespace quorl
