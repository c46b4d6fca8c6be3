#pragma once

#include "record/record_schema.h"
#include "record/store_record.h"

#include <QUuid>

namespace quorl {

// The single row that stands for the project itself, under the project's
// own id. It has only the four common columns.
struct ProjectRow : StoreRecord {
    explicit ProjectRow(const QUuid &projectID) { id = projectID; }

    bool operator==(const ProjectRow &) const = default;

    static const RecordSchema<ProjectRow> schema;
};

} // namespace quorl
