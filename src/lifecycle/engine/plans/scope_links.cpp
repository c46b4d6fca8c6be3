#include "lifecycle/engine/plans/scope_links.h"

#include "record/operations/test_scope_operations.h"

#include <algorithm>

namespace quorl {

std::vector<QUuid> eachIDOnce(const std::vector<QUuid> &ids)
{
    std::vector<QUuid> once;
    for (const QUuid &id : ids)
        if (std::find(once.begin(), once.end(), id) == once.end())
            once.push_back(id);
    return once;
}

QCoro::Task<void> linkItemScopes(EngineRecord store, QUuid itemID, std::vector<QUuid> scopes)
{
    const std::vector<QUuid> once = eachIDOnce(scopes);
    auto setting
        = store->transaction([itemID, once](StoreSession &session) { setScopesOfItem(session, itemID, once); });
    co_await std::move(setting);
}

} // namespace quorl
