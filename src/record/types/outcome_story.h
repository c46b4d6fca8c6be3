#pragma once

#include "record/record_schema.h"
#include "record/store_record.h"

#include <QUuid>

#include <cstdint>
#include <string>

namespace quorl {

// One story that an item's proposed epic outcome names, at its place in
// the planner's list (counted from 0).
struct OutcomeStory : StoreRecord {
    QUuid itemID;
    std::int64_t position;
    std::string title;

    OutcomeStory(const QUuid &itemID, std::int64_t position, std::string title);

    bool operator==(const OutcomeStory &) const = default;

    static const RecordSchema<OutcomeStory> schema;
};

} // namespace quorl
