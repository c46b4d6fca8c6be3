#include "lifecycle/models/scope_choice.h"

#include "record/setup/scope.h"

#include <algorithm>

namespace quorl {

ScopeChoice ScopeChoice::of(const Scope &scope)
{
    return {scope.id, scope.name, scope.kind};
}

std::vector<ScopeChoice> ScopeChoice::byName(const std::vector<Scope> &scopes)
{
    std::vector<ScopeChoice> choices;
    for (const Scope &scope : scopes)
        choices.push_back(of(scope));
    std::stable_sort(choices.begin(), choices.end(),
                     [](const ScopeChoice &a, const ScopeChoice &b) { return a.name < b.name; });
    return choices;
}

} // namespace quorl
