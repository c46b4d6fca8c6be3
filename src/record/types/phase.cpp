#include "record/types/phase.h"

#include "record/types/check.h"
#include "record/row.h"

namespace quorl {
namespace {

Columns encodePhase(const Phase &phase)
{
    return {
        {"epic_id", sqlUUID(phase.epicID)},
        {"position", SQLValue(phase.position)},
        {"name", SQLValue(phase.name)},
        {"proves", SQLValue(phase.proves)},
    };
}

Phase decodePhase(const Row &row)
{
    const QUuid epicID = row.uuid("epic_id");
    const std::int64_t position = row.integer("position");
    std::string name = row.text("name");
    std::string proves = row.text("proves");
    return row.stamped(Phase(epicID, position, std::move(name), std::move(proves)));
}

void validatePhase(const Phase &phase)
{
    Check::notBlank(phase.name, "A phase's name");
}

} // namespace

Phase::Phase(const QUuid &epicID, std::int64_t position, std::string name, std::string proves)
    : epicID(epicID), position(position), name(std::move(name)), proves(std::move(proves))
{
}

const RecordSchema<Phase> Phase::schema{"phases", encodePhase, decodePhase, validatePhase};

} // namespace quorl
