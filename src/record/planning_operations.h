#pragma once

#include "record/item.h"
#include "record/party.h"

#include <QUuid>

#include <optional>
#include <string>

namespace quorl {

class StoreSession;

// Row operations on an item in Planning, inside the caller's transaction.

// Resolves the item; a story also completes its draft stage (by the same
// party) and, when its subtasks are settled, its subtasks stage.
Item resolveRow(StoreSession &session, const QUuid &itemID, Resolution resolution,
                const std::optional<std::string> &note, const Party &by);
// Signs the item's proposed outcome off; an outcome signed off already is
// left as it is.
Item signOffRow(StoreSession &session, const QUuid &itemID);
// Takes back the item's proposed outcome with its stories and its open
// sign-off inputs; an item without one is returned unchanged.
Item withdrawOutcomeRow(StoreSession &session, const QUuid &itemID, const std::string &why);

} // namespace quorl
