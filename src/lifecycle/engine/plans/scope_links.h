#pragma once

#include "lifecycle/engine/engine_record.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <vector>

namespace quorl {

// The ids in their order, each once. A call may name one scope, or one
// surface, twice ("App" and "app" find the same one), and the record keeps
// one link per item, test or scope and what it links: it refused the second
// link, so the call failed however often it was made again.
std::vector<QUuid> eachIDOnce(const std::vector<QUuid> &ids);

// Links the item to exactly these scopes, each once, in one transaction.
QCoro::Task<void> linkItemScopes(EngineRecord store, QUuid itemID, std::vector<QUuid> scopes);

} // namespace quorl
