#pragma once

#include "core/time/date.h"
#include "record/record_schema.h"
#include "record/setup/setup_part.h"
#include "record/store_record.h"
#include "record/vocabulary/vocabulary_requests.h"

#include <QUuid>

#include <optional>
#include <string>

namespace quorl {

// A housekeeping finding: something to clean up or optimise, or a missing
// part of the project's setup. Its table is `housekeeping`.
struct Finding : StoreRecord {
    FindingKind kind;
    // May span several lines.
    std::string what;
    // One line.
    std::string why;
    // May be empty; a setup finding keeps its part's page here.
    std::string where;
    std::optional<QUuid> foundBy;
    FindingStatus status;
    // Present exactly while the finding is done.
    std::optional<Date> doneAt;
    // Present exactly on a setup finding.
    std::optional<SetupPart> part;

    Finding(FindingKind kind, std::string what, std::string why, std::string where, std::optional<QUuid> foundBy,
            FindingStatus status, std::optional<Date> doneAt = {}, std::optional<SetupPart> part = {});

    bool operator==(const Finding &) const = default;

    static const RecordSchema<Finding> schema;
};

} // namespace quorl
