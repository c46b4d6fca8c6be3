#include "record/setup/scope.h"

#include "record/types/check.h"
#include "record/row.h"

namespace quorl {
namespace {

Columns encodeScope(const Scope &scope)
{
    return {{"name", SQLValue(scope.name)}, {"kind", sql(scope.kind)}};
}

Scope decodeScope(const Row &row)
{
    std::string name = row.text("name");
    const auto kind = row.requiredEnum<ScopeKind>("kind");
    return row.stamped(Scope(std::move(name), kind));
}

void validateScope(const Scope &scope)
{
    Check::notBlank(scope.name, "A scope's name");
}

} // namespace

Scope::Scope(std::string name, ScopeKind kind) : name(std::move(name)), kind(kind) {}

const RecordSchema<Scope> Scope::schema{"scopes", encodeScope, decodeScope, validateScope};

} // namespace quorl
