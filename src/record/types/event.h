#pragma once

#include "core/time/date.h"
#include "record/record_schema.h"
#include "record/store_record.h"
#include "record/vocabulary/vocabulary_history.h"

#include <QUuid>

#include <optional>
#include <string>

namespace quorl {

// One line of a subject's history. `at` is when it happened, as the writer
// says; the stamps are the store's.
struct Event : StoreRecord {
    Date at;
    EventKind kind;
    EventSubjectKind subjectKind;
    QUuid subjectID;
    std::optional<QUuid> conversationID;
    std::optional<std::string> commitSHA;
    // One line.
    std::optional<std::string> detail;
    // The plan a re-plan replaced; no other kind keeps one.
    std::optional<std::string> previousPlan;

    Event(Date at, EventKind kind, EventSubjectKind subjectKind, const QUuid &subjectID,
          std::optional<QUuid> conversationID = {}, std::optional<std::string> commitSHA = {},
          std::optional<std::string> detail = {}, std::optional<std::string> previousPlan = {});

    bool operator==(const Event &) const = default;

    static const RecordSchema<Event> schema;
};

} // namespace quorl
