#pragma once

#include "lifecycle/engine/engine_record.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <vector>

namespace quorl {

// Links the item to exactly these scopes, in one transaction. A scope named
// twice in a call ("App" and "app" find the same one) is linked once: the
// record keeps one link per item and scope and refused the second, so the
// call failed however often it was made again.
QCoro::Task<void> linkItemScopes(EngineRecord store, QUuid itemID, std::vector<QUuid> scopes);

} // namespace quorl
