#include "record/types/item.h"

#include "core/quorl_error.h"
#include "record/row.h"
#include "record/types/check.h"
#include "record/types/token_count.h"

namespace quorl {
namespace {

Columns encodeItem(const Item &item)
{
    return {
        {"title", SQLValue(item.title)},
        {"body", SQLValue(item.body)},
        {"priority", sql(item.priority)},
        {"rank", SQLValue(item.rank)},
        {"source_kind", sql(item.sourceKind)},
        {"source_count", SQLValue(item.sourceCount)},
        {"first_seen_at", sqlDate(item.firstSeenAt)},
        {"last_seen_at", sqlDate(item.lastSeenAt)},
        {"resolution", sql(item.resolution)},
        {"resolved_at", sqlDate(item.resolvedAt)},
        {"focus", sqlText(item.focus)},
        {"epic_id", sqlUUID(item.epicID)},
        {"phase_id", sqlUUID(item.phaseID)},
        {"plan_order", sqlInteger(item.planOrder)},
        {"environment_id", sqlUUID(item.environmentID)},
        {"developer_conversation_id", sqlUUID(item.developerConversationID)},
        {"ready_tonight", sqlBool(item.readyTonight)},
        {"prototype", sql(item.prototype)},
        {"becomes", sql(item.becomes)},
        {"outcome", sql(item.outcome)},
        {"outcome_name", sqlText(item.outcomeName)},
        {"outcome_proposed_at", sqlDate(item.outcomeProposedAt)},
        {"signed_off_at", sqlDate(item.signedOffAt)},
        {"plan_item_id", sqlUUID(item.planItemID)},
    };
}

Item decodeItem(const Row &row)
{
    std::string title = row.text("title");
    std::string body = row.text("body");
    const auto priority = row.requiredEnum<ItemPriority>("priority");
    const std::int64_t rank = row.integer("rank");
    const auto sourceKind = row.requiredEnum<ItemSourceKind>("source_kind");
    const std::int64_t sourceCount = row.integer("source_count");
    const auto firstSeenAt = row.optionalDate("first_seen_at");
    const auto lastSeenAt = row.optionalDate("last_seen_at");
    const auto resolution = row.optionalEnum<Resolution>("resolution");
    const auto resolvedAt = row.optionalDate("resolved_at");
    auto focus = row.optionalText("focus");
    const auto epicID = row.optionalUUID("epic_id");
    const auto phaseID = row.optionalUUID("phase_id");
    const auto planOrder = row.optionalInteger("plan_order");
    const auto environmentID = row.optionalUUID("environment_id");
    const auto developerConversationID = row.optionalUUID("developer_conversation_id");
    const bool readyTonight = row.boolean("ready_tonight");
    const auto prototype = row.requiredEnum<PrototypeWish>("prototype");
    const auto becomes = row.optionalEnum<ItemShape>("becomes");
    const auto outcome = row.optionalEnum<ItemShape>("outcome");
    auto outcomeName = row.optionalText("outcome_name");
    const auto outcomeProposedAt = row.optionalDate("outcome_proposed_at");
    const auto signedOffAt = row.optionalDate("signed_off_at");
    const auto planItemID = row.optionalUUID("plan_item_id");
    return row.stamped(Item(std::move(title), std::move(body), priority, rank, sourceKind, sourceCount, firstSeenAt,
                            lastSeenAt, resolution, resolvedAt, std::move(focus), epicID, phaseID, planOrder,
                            environmentID, developerConversationID, readyTonight, prototype, becomes, outcome,
                            std::move(outcomeName), outcomeProposedAt, signedOffAt, planItemID));
}

void refuseUnless(bool holds, const char *sentence)
{
    if (!holds)
        throw QuorlError(sentence);
}

void validateItem(const Item &item)
{
    Check::notBlank(item.title, "An item's title");
    refuseUnless(item.sourceCount >= 1, "An item is seen at least once.");
    refuseUnless(item.resolution.has_value() == item.resolvedAt.has_value(),
                 "An item's resolution and resolved_at go together.");
    refuseUnless(item.firstSeenAt.has_value() == item.lastSeenAt.has_value(),
                 "An item's first and last sighting go together.");
    Check::oneLine(item.focus, "A story's focus");
    refuseUnless(item.planItemID != item.id, "An item is not written by its own plan.");
    refuseUnless(item.outcome.has_value() == item.outcomeName.has_value(),
                 "An outcome's shape and its name go together.");
    refuseUnless(item.outcome.has_value() == item.outcomeProposedAt.has_value(),
                 "An outcome and when it was proposed go together.");
    if (item.outcomeName) {
        Check::notBlank(*item.outcomeName, "An outcome's name");
        Check::oneLine(item.outcomeName, "An outcome's name");
    }
    refuseUnless(!item.signedOffAt || item.outcome || item.resolution, "Only a proposed outcome is signed off.");
}

} // namespace

Item::Item(std::string title,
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
           std::optional<ItemShape> becomes,
           std::optional<ItemShape> outcome,
           std::optional<std::string> outcomeName,
           const std::optional<Date> &outcomeProposedAt,
           const std::optional<Date> &signedOffAt,
           const std::optional<QUuid> &planItemID)
    : title(std::move(title)),
      body(std::move(body)),
      priority(priority),
      rank(rank),
      sourceKind(sourceKind),
      sourceCount(sourceCount),
      firstSeenAt(firstSeenAt),
      lastSeenAt(lastSeenAt),
      resolution(resolution),
      resolvedAt(resolvedAt),
      focus(std::move(focus)),
      epicID(epicID),
      phaseID(phaseID),
      planOrder(planOrder),
      environmentID(environmentID),
      developerConversationID(developerConversationID),
      readyTonight(readyTonight),
      prototype(prototype),
      becomes(becomes),
      outcome(outcome),
      outcomeName(std::move(outcomeName)),
      outcomeProposedAt(outcomeProposedAt),
      signedOffAt(signedOffAt),
      planItemID(planItemID)
{
}

const RecordSchema<Item> Item::schema{"items", encodeItem, decodeItem, validateItem};

std::int64_t Item::rankAfter(std::int64_t highest)
{
    return saturatingAdd(highest, 1);
}

} // namespace quorl
