#pragma once

#include "record/types/epic.h"
#include "record/types/item.h"

#include <QUuid>

#include <vector>

namespace quorl {

class StoreSession;

// The title of an epic composed without one.
inline constexpr const char *untitledEpic = "Untitled epic";

// The person's page actions on a proposed epic.

// Composes a proposed epic of free, ready stories, numbered in the order
// given.
Epic composeEpic(StoreSession &session, const std::string &title, const std::vector<QUuid> &stories);
// Makes the epic hold exactly these stories; stories that join continue
// after the highest plan order it had. A planned epic's plan goes out of
// date.
Epic setStoriesOfEpic(StoreSession &session, const QUuid &epicID, const std::vector<QUuid> &stories);
// Deletes a proposal and gives its stories back to the board.
void deleteProposal(StoreSession &session, const QUuid &epicID);

// Whether a story is free to join an epic, inside the caller's transaction.
Item readyStoryRow(StoreSession &session, const QUuid &storyID);

} // namespace quorl
