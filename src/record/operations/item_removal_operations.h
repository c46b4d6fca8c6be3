#pragma once

#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/party.h"

#include <QUuid>

#include <optional>
#include <string>

namespace quorl {

class StoreSession;

// Ways out of the lifecycle, and back into Planning. Nothing is erased: an
// item that goes away is resolved wont_do so its history stays readable.

// The person deletes an item in Planning, with the draft epics of its plan;
// its open inputs go and its conversations' open questions are answered.
Item deleteItem(StoreSession &session, const QUuid &itemID);
// Inside the caller's transaction: takes a draft epic apart. The stories
// written for its plan, and unresolved ones, go with it as wont_do; any
// other story only leaves the epic.
void discardDraftRow(StoreSession &session, const Epic &epic, const std::string &why);
// A coordinator drops a story that is not merged; its stage completions
// stay as they are.
Item dropStory(StoreSession &session, const QUuid &storyID, const std::string &reason, const Party &by);
// Sends a story that nobody picked up and no epic holds back to Planning,
// voiding its draft and subtasks completions.
Item unresolve(StoreSession &session, const QUuid &itemID, const std::optional<std::string> &note, const Party &by);
// Counts one more sighting of the item.
Item recordSighting(StoreSession &session, const QUuid &itemID);

} // namespace quorl
