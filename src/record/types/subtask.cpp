#include "record/types/subtask.h"

#include "record/types/check.h"
#include "record/row.h"

namespace quorl {
namespace {

Columns encodeSubtask(const Subtask &subtask)
{
    return {
        {"story_id", sqlUUID(subtask.storyID)},
        {"position", SQLValue(subtask.position)},
        {"what", SQLValue(subtask.what)},
        {"surface_id", sqlUUID(subtask.surfaceID)},
        {"judge", SQLValue(subtask.judge)},
        {"not_judge", SQLValue(subtask.notJudge)},
        {"prototype", sqlBool(subtask.prototype)},
    };
}

Subtask decodeSubtask(const Row &row)
{
    const QUuid storyID = row.uuid("story_id");
    const std::int64_t position = row.integer("position");
    std::string what = row.text("what");
    const auto surfaceID = row.optionalUUID("surface_id");
    std::string judge = row.text("judge");
    std::string notJudge = row.text("not_judge");
    const bool prototype = row.boolean("prototype");
    return row.stamped(
        Subtask(storyID, position, std::move(what), surfaceID, std::move(judge), std::move(notJudge), prototype));
}

void validateSubtask(const Subtask &subtask)
{
    Check::notBlank(subtask.what, "What a subtask builds");
}

} // namespace

Subtask::Subtask(const QUuid &storyID,
                 std::int64_t position,
                 std::string what,
                 const std::optional<QUuid> &surfaceID,
                 std::string judge,
                 std::string notJudge,
                 bool prototype)
    : storyID(storyID),
      position(position),
      what(std::move(what)),
      surfaceID(surfaceID),
      judge(std::move(judge)),
      notJudge(std::move(notJudge)),
      prototype(prototype)
{
}

const RecordSchema<Subtask> Subtask::schema{"subtasks", encodeSubtask, decodeSubtask, validateSubtask};

} // namespace quorl
