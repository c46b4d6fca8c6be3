#pragma once

#include "core/time/date.h"
#include "record/record_schema.h"
#include "record/store_record.h"
#include "record/vocabulary/vocabulary_work.h"

#include <QUuid>

#include <cstdint>
#include <optional>
#include <string>

namespace quorl {

// Anything the project might do: a backlog item that a planner works out,
// that gets a proposed outcome the person signs off, and that is finally
// resolved. An item resolved as a story is itself the story and carries
// the story's place in an epic's plan; there is no separate story record.
struct Item : StoreRecord {
    std::string title;
    std::string body;
    ItemPriority priority;
    // Its order among the items of the same priority.
    std::int64_t rank;
    ItemSourceKind sourceKind;
    // How many times it has been seen; at least once.
    std::int64_t sourceCount;
    std::optional<Date> firstSeenAt;
    std::optional<Date> lastSeenAt;
    std::optional<Resolution> resolution;
    std::optional<Date> resolvedAt;
    std::optional<std::string> focus;
    std::optional<QUuid> epicID;
    std::optional<QUuid> phaseID;
    std::optional<std::int64_t> planOrder;
    std::optional<QUuid> environmentID;
    std::optional<QUuid> developerConversationID;
    bool readyTonight;
    PrototypeWish prototype;
    // What the person set it to become; unset, the planner proposes it.
    std::optional<ItemShape> becomes;
    std::optional<ItemShape> outcome;
    std::optional<std::string> outcomeName;
    std::optional<Date> outcomeProposedAt;
    std::optional<Date> signedOffAt;
    // The item whose plan wrote this story; never the item itself.
    std::optional<QUuid> planItemID;

    Item(std::string title,
         std::string body,
         ItemPriority priority,
         std::int64_t rank,
         ItemSourceKind sourceKind,
         std::int64_t sourceCount,
         const std::optional<Date> &firstSeenAt,
         const std::optional<Date> &lastSeenAt,
         std::optional<Resolution> resolution,
         const std::optional<Date> &resolvedAt,
         std::optional<std::string> focus,
         const std::optional<QUuid> &epicID,
         const std::optional<QUuid> &phaseID,
         std::optional<std::int64_t> planOrder,
         const std::optional<QUuid> &environmentID,
         const std::optional<QUuid> &developerConversationID,
         bool readyTonight,
         PrototypeWish prototype,
         std::optional<ItemShape> becomes = std::nullopt,
         std::optional<ItemShape> outcome = std::nullopt,
         std::optional<std::string> outcomeName = std::nullopt,
         const std::optional<Date> &outcomeProposedAt = std::nullopt,
         const std::optional<Date> &signedOffAt = std::nullopt,
         const std::optional<QUuid> &planItemID = std::nullopt);

    // Nothing but the resolution decides whether an item is a story.
    bool isStory() const { return resolution == Resolution::story; }

    bool operator==(const Item &) const = default;

    // The rank of an item placed after one ranked `highest`: one more, but
    // the largest integer itself, which has no number after it and would
    // wrap round to the front.
    static std::int64_t rankAfter(std::int64_t highest);

    static const RecordSchema<Item> schema;
};

} // namespace quorl
