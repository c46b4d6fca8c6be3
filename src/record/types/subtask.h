#pragma once

#include "record/record_schema.h"
#include "record/store_record.h"

#include <QUuid>

#include <cstdint>
#include <optional>
#include <string>

namespace quorl {

// One visual part of a story that the person is shown for a verdict. A
// prototype subtask is judged for its direction only.
struct Subtask : StoreRecord {
    QUuid storyID;
    std::int64_t position;
    std::string what;
    std::optional<QUuid> surfaceID;
    std::string judge;
    std::string notJudge;
    bool prototype;

    Subtask(const QUuid &storyID,
            std::int64_t position,
            std::string what,
            const std::optional<QUuid> &surfaceID,
            std::string judge,
            std::string notJudge,
            bool prototype);

    bool operator==(const Subtask &) const = default;

    static const RecordSchema<Subtask> schema;
};

} // namespace quorl
