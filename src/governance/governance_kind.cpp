#include "governance/governance_item.h"

namespace quorl {

std::string_view governanceKindRawValue(GovernanceKind kind)
{
    return kind == GovernanceKind::patterns ? "patterns" : "principles";
}

std::optional<GovernanceKind> governanceKindFromRawValue(std::string_view raw)
{
    for (GovernanceKind kind : allGovernanceKinds) {
        if (governanceKindRawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

std::string_view governanceKindSingular(GovernanceKind kind)
{
    return kind == GovernanceKind::patterns ? "pattern" : "principle";
}

} // namespace quorl
