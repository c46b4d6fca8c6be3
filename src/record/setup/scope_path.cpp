#include "record/setup/scope_path.h"

#include "record/types/check.h"
#include "record/row.h"

namespace quorl {
namespace {

Columns encodeScopePath(const ScopePath &path)
{
    return {{"scope_id", sqlUUID(path.scopeID)}, {"pattern", SQLValue(path.pattern)}};
}

ScopePath decodeScopePath(const Row &row)
{
    const QUuid scopeID = row.uuid("scope_id");
    std::string pattern = row.text("pattern");
    return row.stamped(ScopePath(scopeID, std::move(pattern)));
}

void validateScopePath(const ScopePath &path)
{
    Check::notBlank(path.pattern, "A scope path pattern");
}

} // namespace

ScopePath::ScopePath(const QUuid &scopeID, std::string pattern) : scopeID(scopeID), pattern(std::move(pattern)) {}

const RecordSchema<ScopePath> ScopePath::schema{"scope_paths", encodeScopePath, decodeScopePath, validateScopePath};

} // namespace quorl
