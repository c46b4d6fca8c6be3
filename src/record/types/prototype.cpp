#include "record/types/prototype.h"

#include "record/types/check.h"
#include "record/row.h"

namespace quorl {
namespace {

Columns encodePrototype(const Prototype &prototype)
{
    return {
        {"item_id", sqlUUID(prototype.itemID)},
        {"mode", sql(prototype.mode)},
        {"path", SQLValue(prototype.path)},
        {"surface_id", sqlUUID(prototype.surfaceID)},
        {"settled", sqlText(prototype.settled)},
        {"burnt_at", sqlDate(prototype.burntAt)},
    };
}

Prototype decodePrototype(const Row &row)
{
    const QUuid itemID = row.uuid("item_id");
    const auto mode = row.requiredEnum<PrototypeMode>("mode");
    std::string path = row.text("path");
    const auto surfaceID = row.optionalUUID("surface_id");
    auto settled = row.optionalText("settled");
    const auto burntAt = row.optionalDate("burnt_at");
    return row.stamped(Prototype(itemID, mode, std::move(path), surfaceID, std::move(settled), burntAt));
}

void validatePrototype(const Prototype &prototype)
{
    Check::notBlank(prototype.path, "A prototype's path");
}

} // namespace

Prototype::Prototype(const QUuid &itemID,
                     PrototypeMode mode,
                     std::string path,
                     const std::optional<QUuid> &surfaceID,
                     std::optional<std::string> settled,
                     const std::optional<Date> &burntAt)
    : itemID(itemID),
      mode(mode),
      path(std::move(path)),
      surfaceID(surfaceID),
      settled(std::move(settled)),
      burntAt(burntAt)
{
}

const RecordSchema<Prototype> Prototype::schema{"prototypes", encodePrototype, decodePrototype, validatePrototype};

} // namespace quorl
