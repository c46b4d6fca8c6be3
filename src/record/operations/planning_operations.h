#pragma once

#include "record/types/item.h"
#include "record/types/item_finding.h"
#include "record/types/party.h"

#include <QUuid>

#include <optional>
#include <string>
#include <vector>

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

// The same work, each in a transaction of its own.

Item resolve(StoreSession &session, const QUuid &itemID, Resolution resolution, const std::optional<std::string> &note,
             const Party &by);
// Stores the body exactly as given; an unchanged body writes nothing.
Item editDescription(StoreSession &session, const QUuid &itemID, const std::string &body);
// What the person wants the item to become; fixed while an outcome is
// proposed.
Item setPlanning(StoreSession &session, const QUuid &itemID, const std::optional<ItemShape> &becomes,
                 PrototypeWish prototype);
// The same for only the wishes the person changed: one left out keeps the
// stored value, read in the same transaction, so a window that loaded the
// item earlier cannot write back a value changed since. For the shape,
// leaving it out differs from choosing none.
Item changePlanning(StoreSession &session, const QUuid &itemID, const std::optional<std::optional<ItemShape>> &becomes,
                    const std::optional<PrototypeWish> &prototype);
ItemFinding recordFinding(StoreSession &session, const QUuid &itemID, const std::string &text,
                          const std::optional<QUuid> &by);
// The planner's proposal, replacing an earlier one, with the person's
// sign-off input (kept when one is open already).
Item proposeOutcome(StoreSession &session, const QUuid &itemID, ItemShape shape, const std::string &name,
                    const std::vector<std::string> &stories, const QUuid &by);
// Answers the open sign-off input, if any, and signs the outcome off.
Item signOff(StoreSession &session, const QUuid &itemID);
// Answers the open sign-off input with the note and withdraws the outcome.
Item sendBackOutcome(StoreSession &session, const QUuid &itemID, const std::string &note);

} // namespace quorl
