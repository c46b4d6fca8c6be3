#pragma once

#include "core/time/date.h"
#include "record/record_schema.h"
#include "record/store_record.h"

#include <QUuid>

#include <cstdint>
#include <optional>
#include <string>

namespace quorl {

// A group of stories built together on one branch. Its planning, plan
// sign-off and build start are the person's steps; the build start puts it
// in the build queue.
struct Epic : StoreRecord {
    std::optional<QUuid> itemID;
    std::string title;
    std::string paragraph;
    std::string leavesOut;
    std::optional<std::string> planHash;
    std::optional<Date> signedOffAt;
    std::optional<Date> buildStartedAt;
    std::optional<Date> planOutOfDateAt;
    std::optional<std::int64_t> queueOrder;
    std::optional<Date> pickedUpAt;
    std::optional<QUuid> environmentID;
    std::optional<QUuid> coordinatorConversationID;
    std::optional<std::string> reportCard;
    bool tonight;
    bool holdAtPhaseGates;
    bool coordinatorRePlans;
    std::optional<QUuid> startsAfterEpicID;
    std::optional<Date> retroClosedAt;

    // An epic given a build start but no sign-off time is signed off at its
    // build start: the queue starts tonight's epic at once and relies on it.
    Epic(const std::optional<QUuid> &itemID,
         std::string title,
         std::string paragraph,
         std::string leavesOut,
         std::optional<std::string> planHash,
         const std::optional<Date> &signedOffAt,
         const std::optional<Date> &buildStartedAt,
         const std::optional<Date> &planOutOfDateAt,
         std::optional<std::int64_t> queueOrder,
         const std::optional<Date> &pickedUpAt,
         const std::optional<QUuid> &environmentID,
         const std::optional<QUuid> &coordinatorConversationID,
         std::optional<std::string> reportCard,
         bool tonight,
         bool holdAtPhaseGates,
         bool coordinatorRePlans,
         const std::optional<QUuid> &startsAfterEpicID = std::nullopt,
         const std::optional<Date> &retroClosedAt = std::nullopt);

    bool operator==(const Epic &) const = default;

    static const RecordSchema<Epic> schema;
};

} // namespace quorl
