#include "record/types/event.h"

#include "core/quorl_error.h"
#include "record/types/check.h"
#include "record/row.h"

namespace quorl {
namespace {

Columns encodeEvent(const Event &event)
{
    return {
        {"at", sqlDate(event.at)},
        {"kind", sql(event.kind)},
        {"subject_kind", sql(event.subjectKind)},
        {"subject_id", sqlUUID(event.subjectID)},
        {"conversation_id", sqlUUID(event.conversationID)},
        {"commit_sha", sqlText(event.commitSHA)},
        {"detail", sqlText(event.detail)},
        {"previous_plan", sqlText(event.previousPlan)},
    };
}

Event decodeEvent(const Row &row)
{
    const Date at = row.date("at");
    const auto kind = row.requiredEnum<EventKind>("kind");
    const auto subjectKind = row.requiredEnum<EventSubjectKind>("subject_kind");
    const QUuid subjectID = row.uuid("subject_id");
    const auto conversationID = row.optionalUUID("conversation_id");
    auto commitSHA = row.optionalText("commit_sha");
    auto detail = row.optionalText("detail");
    auto previousPlan = row.optionalText("previous_plan");
    return row.stamped(Event(at, kind, subjectKind, subjectID, conversationID, std::move(commitSHA),
                             std::move(detail), std::move(previousPlan)));
}

void validateEvent(const Event &event)
{
    Check::oneLine(event.detail, "An event's detail");
    if (event.previousPlan && event.kind != EventKind::rePlan)
        throw QuorlError("Only a re-plan keeps the previous plan.");
}

} // namespace

Event::Event(Date at, EventKind kind, EventSubjectKind subjectKind, const QUuid &subjectID,
             std::optional<QUuid> conversationID, std::optional<std::string> commitSHA,
             std::optional<std::string> detail, std::optional<std::string> previousPlan)
    : at(at),
      kind(kind),
      subjectKind(subjectKind),
      subjectID(subjectID),
      conversationID(conversationID),
      commitSHA(std::move(commitSHA)),
      detail(std::move(detail)),
      previousPlan(std::move(previousPlan))
{
}

const RecordSchema<Event> Event::schema{"events", encodeEvent, decodeEvent, validateEvent};

} // namespace quorl
