#include "record/releases/release_epic.h"

#include "core/quorl_error.h"
#include "record/row.h"

namespace quorl {
namespace {

Columns encodeReleaseEpic(const ReleaseEpic &link)
{
    return {
        {"release_id", sqlUUID(link.releaseID)},
        {"epic_id", sqlUUID(link.epicID)},
        {"position", SQLValue(link.position)},
    };
}

ReleaseEpic decodeReleaseEpic(const Row &row)
{
    const QUuid releaseID = row.uuid("release_id");
    const QUuid epicID = row.uuid("epic_id");
    const std::int64_t position = row.integer("position");
    return row.stamped(ReleaseEpic(releaseID, epicID, position));
}

void validateReleaseEpic(const ReleaseEpic &link)
{
    if (link.position < 1)
        throw QuorlError("An epic's place in a release is 1 or more.");
}

} // namespace

ReleaseEpic::ReleaseEpic(const QUuid &releaseID, const QUuid &epicID, std::int64_t position)
    : releaseID(releaseID), epicID(epicID), position(position)
{
}

const RecordSchema<ReleaseEpic> ReleaseEpic::schema{"release_epics", encodeReleaseEpic, decodeReleaseEpic, validateReleaseEpic};

} // namespace quorl
