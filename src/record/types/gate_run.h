#pragma once

#include "core/time/date.h"
#include "record/record_schema.h"
#include "record/store_record.h"
#include "record/vocabulary/vocabulary_proof.h"

#include <QUuid>

#include <optional>
#include <string>

namespace quorl {

// One run of a gate on one subject at one commit. It runs until it has
// both a finish time and a result.
struct GateRun : StoreRecord {
    GateKind kind;
    // The story, phase, epic, release or test that `kind` names.
    QUuid subjectID;
    std::string commitSHA;
    GateRequester requestedBy;
    Date startedAt;
    std::optional<Date> finishedAt;
    std::optional<GateResult> result;
    std::optional<std::string> logPath;

    GateRun(GateKind kind, const QUuid &subjectID, std::string commitSHA, GateRequester requestedBy, Date startedAt,
            std::optional<Date> finishedAt = {}, std::optional<GateResult> result = {},
            std::optional<std::string> logPath = {});

    GateSubjectKind subjectKind() const { return quorl::subjectKind(kind); }
    bool isRunning() const { return !finishedAt; }

    bool operator==(const GateRun &) const = default;

    static const RecordSchema<GateRun> schema;
};

} // namespace quorl
