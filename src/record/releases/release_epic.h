#pragma once

#include "record/record_schema.h"
#include "record/store_record.h"

#include <QUuid>

#include <cstdint>

namespace quorl {

// One epic that a release takes to main, at its place in the merge order.
struct ReleaseEpic : StoreRecord {
    QUuid releaseID;
    QUuid epicID;
    std::int64_t position;

    ReleaseEpic(const QUuid &releaseID, const QUuid &epicID, std::int64_t position);

    bool operator==(const ReleaseEpic &) const = default;

    static const RecordSchema<ReleaseEpic> schema;
};

} // namespace quorl
