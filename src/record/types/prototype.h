#pragma once

#include "core/time/date.h"
#include "record/record_schema.h"
#include "record/store_record.h"
#include "record/vocabulary/vocabulary_work.h"

#include <QUuid>

#include <optional>
#include <string>

namespace quorl {

// A throw-away prototype that a planner makes for an item. Burning it keeps
// the row as history.
struct Prototype : StoreRecord {
    QUuid itemID;
    PrototypeMode mode;
    std::string path;
    std::optional<QUuid> surfaceID;
    std::optional<std::string> settled;
    // Unset while it stands.
    std::optional<Date> burntAt;

    Prototype(const QUuid &itemID,
              PrototypeMode mode,
              std::string path,
              const std::optional<QUuid> &surfaceID = std::nullopt,
              std::optional<std::string> settled = std::nullopt,
              const std::optional<Date> &burntAt = std::nullopt);

    bool operator==(const Prototype &) const = default;

    static const RecordSchema<Prototype> schema;
};

} // namespace quorl
