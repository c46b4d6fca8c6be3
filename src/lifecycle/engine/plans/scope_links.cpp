#include "lifecycle/engine/plans/scope_links.h"

#include "record/operations/test_scope_operations.h"

#include <algorithm>

namespace quorl {

std::vector<QUuid> eachScopeOnce(const std::vector<QUuid> &scopes)
{
    std::vector<QUuid> once;
    for (const QUuid &scope : scopes)
        if (std::find(once.begin(), once.end(), scope) == once.end())
            once.push_back(scope);
    return once;
}

QCoro::Task<void> linkItemScopes(EngineRecord store, QUuid itemID, std::vector<QUuid> scopes)
{
    const std::vector<QUuid> once = eachScopeOnce(scopes);
    auto setting
        = store->transaction([itemID, once](StoreSession &session) { setScopesOfItem(session, itemID, once); });
    co_await std::move(setting);
}

} // namespace quorl
