#pragma once

#include "record/types/prototype.h"

#include <QUuid>

#include <optional>
#include <string>

namespace quorl {

class StoreSession;

// Keeps the throw-away prototype a planner built of an item.
Prototype recordPrototype(StoreSession &session, const QUuid &itemID, PrototypeMode mode, const std::string &path,
                          const std::optional<QUuid> &surface, const std::optional<std::string> &settled,
                          const QUuid &by);
// Burning is final: a second burn is refused.
Prototype burnPrototype(StoreSession &session, const QUuid &prototypeID);

} // namespace quorl
