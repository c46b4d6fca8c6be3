#pragma once

#include "core/time/date.h"
#include "record/record_schema.h"
#include "record/store_record.h"
#include "record/types/party.h"
#include "record/vocabulary/vocabulary_requests.h"

#include <QUuid>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// One thing that waits on the person, about exactly one subject record of
// the kind its `kind` names, open until answered with a verdict.
struct Input : StoreRecord {
    InputKind kind;
    QUuid aboutID;
    std::optional<QUuid> surfaceID;
    // A record that waits on this input; a plain id of any kind of record.
    std::optional<QUuid> holdsUp;
    Date openedAt;
    Party openedBy;
    std::optional<std::int64_t> minutes;
    std::optional<Date> answeredAt;
    std::optional<InputVerdict> verdict;
    std::optional<std::string> answer;
    // The story a housekeeping input holds.
    std::optional<QUuid> holds;
    // The option the person picked, for a direction or an answer.
    std::optional<QUuid> optionID;

    Input(InputKind kind, const QUuid &aboutID, std::optional<QUuid> surfaceID, std::optional<QUuid> holdsUp,
          Date openedAt, Party openedBy, std::optional<std::int64_t> minutes, std::optional<Date> answeredAt,
          std::optional<InputVerdict> verdict, std::optional<std::string> answer, std::optional<QUuid> holds,
          std::optional<QUuid> optionID);

    InputAboutKind aboutKind() const { return quorl::aboutKind(kind); }
    // Neither answered nor soft-deleted.
    bool isOpen() const { return !answeredAt && !deletedAt; }

    bool operator==(const Input &) const = default;

    static const RecordSchema<Input> schema;
};

// Whether one of the inputs is a green light, which holds its epic.
bool anyGreenLight(const std::vector<Input> &inputs);

} // namespace quorl
