#include "record/types/epic.h"

#include "core/quorl_error.h"
#include "record/types/check.h"
#include "record/row.h"

namespace quorl {
namespace {

Columns encodeEpic(const Epic &epic)
{
    return {
        {"item_id", sqlUUID(epic.itemID)},
        {"title", SQLValue(epic.title)},
        {"paragraph", SQLValue(epic.paragraph)},
        {"leaves_out", SQLValue(epic.leavesOut)},
        {"plan_hash", sqlText(epic.planHash)},
        {"signed_off_at", sqlDate(epic.signedOffAt)},
        {"build_started_at", sqlDate(epic.buildStartedAt)},
        {"plan_out_of_date_at", sqlDate(epic.planOutOfDateAt)},
        {"queue_order", sqlInteger(epic.queueOrder)},
        {"picked_up_at", sqlDate(epic.pickedUpAt)},
        {"environment_id", sqlUUID(epic.environmentID)},
        {"coordinator_conversation_id", sqlUUID(epic.coordinatorConversationID)},
        {"report_card", sqlText(epic.reportCard)},
        {"tonight", sqlBool(epic.tonight)},
        {"hold_at_phase_gates", sqlBool(epic.holdAtPhaseGates)},
        {"coordinator_re_plans", sqlBool(epic.coordinatorRePlans)},
        {"starts_after_epic_id", sqlUUID(epic.startsAfterEpicID)},
        {"retro_closed_at", sqlDate(epic.retroClosedAt)},
    };
}

Epic decodeEpic(const Row &row)
{
    const auto itemID = row.optionalUUID("item_id");
    std::string title = row.text("title");
    std::string paragraph = row.text("paragraph");
    std::string leavesOut = row.text("leaves_out");
    auto planHash = row.optionalText("plan_hash");
    const auto buildStartedAt = row.optionalDate("build_started_at");
    const auto planOutOfDateAt = row.optionalDate("plan_out_of_date_at");
    const auto queueOrder = row.optionalInteger("queue_order");
    const auto pickedUpAt = row.optionalDate("picked_up_at");
    const auto environmentID = row.optionalUUID("environment_id");
    const auto coordinatorConversationID = row.optionalUUID("coordinator_conversation_id");
    auto reportCard = row.optionalText("report_card");
    const bool tonight = row.boolean("tonight");
    const bool holdAtPhaseGates = row.boolean("hold_at_phase_gates");
    const bool coordinatorRePlans = row.boolean("coordinator_re_plans");
    const auto startsAfterEpicID = row.optionalUUID("starts_after_epic_id");
    const auto retroClosedAt = row.optionalDate("retro_closed_at");
    Epic epic(itemID, std::move(title), std::move(paragraph), std::move(leavesOut), std::move(planHash),
              std::nullopt, buildStartedAt, planOutOfDateAt, queueOrder, pickedUpAt, environmentID,
              coordinatorConversationID, std::move(reportCard), tonight, holdAtPhaseGates, coordinatorRePlans,
              startsAfterEpicID, retroClosedAt);
    // The stored sign-off replaces what the initialiser made of it, unset
    // included, so an epic reads back exactly as it was stored.
    epic.signedOffAt = row.optionalDate("signed_off_at");
    return row.stamped(std::move(epic));
}

void validateEpic(const Epic &epic)
{
    Check::notBlank(epic.title, "An epic's title");
    if (epic.buildStartedAt && !epic.signedOffAt)
        throw QuorlError("An epic's build starts only once its plan is signed off.");
}

} // namespace

Epic::Epic(const std::optional<QUuid> &itemID,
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
           const std::optional<QUuid> &startsAfterEpicID,
           const std::optional<Date> &retroClosedAt)
    : itemID(itemID),
      title(std::move(title)),
      paragraph(std::move(paragraph)),
      leavesOut(std::move(leavesOut)),
      planHash(std::move(planHash)),
      signedOffAt(signedOffAt ? signedOffAt : buildStartedAt),
      buildStartedAt(buildStartedAt),
      planOutOfDateAt(planOutOfDateAt),
      queueOrder(queueOrder),
      pickedUpAt(pickedUpAt),
      environmentID(environmentID),
      coordinatorConversationID(coordinatorConversationID),
      reportCard(std::move(reportCard)),
      tonight(tonight),
      holdAtPhaseGates(holdAtPhaseGates),
      coordinatorRePlans(coordinatorRePlans),
      startsAfterEpicID(startsAfterEpicID),
      retroClosedAt(retroClosedAt)
{
}

const RecordSchema<Epic> Epic::schema{"epics", encodeEpic, decodeEpic, validateEpic};

} // namespace quorl
