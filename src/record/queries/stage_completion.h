#pragma once

#include "core/time/date.h"
#include "record/record_schema.h"
#include "record/store_record.h"
#include "record/types/party.h"
#include "record/types/stage.h"

#include <QUuid>

#include <optional>

namespace quorl {

// One stage that a story, epic or release finished. A subject's current
// stage is derived from its live completions; undoing one voids it and
// keeps the row as history.
struct StageCompletion : StoreRecord {
    // Its case carries the subject's kind, stored in a column of its own.
    Stage stage;
    // A story, epic or release, by the stage's kind; not a reference.
    QUuid subjectID;
    Date completedAt;
    Party completedBy;
    std::optional<Date> voidedAt;

    StageCompletion(const Stage &stage,
                    const QUuid &subjectID,
                    Date completedAt,
                    const Party &completedBy,
                    const std::optional<Date> &voidedAt = std::nullopt);

    StageSubjectKind subjectKind() const { return stage.subjectKind(); }
    bool isLive() const { return !voidedAt && !deletedAt; }

    bool operator==(const StageCompletion &) const = default;

    static const RecordSchema<StageCompletion> schema;
};

} // namespace quorl
