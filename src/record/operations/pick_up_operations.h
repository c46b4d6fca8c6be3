#pragma once

#include "record/types/epic.h"
#include "record/types/event.h"
#include "record/types/item.h"

#include <QUuid>

#include <optional>
#include <string>

namespace quorl {

class StoreSession;

// The record side of work starting and an epic's retro, each in one
// transaction. Environments are closed by closeEnvironment.

// An epic whose build started is picked up once; an absent environment or
// coordinator keeps the one the epic has.
Epic pickUpEpic(StoreSession &session, const QUuid &epicID, const std::optional<QUuid> &environmentID,
                const std::optional<QUuid> &coordinatorID);
// A story carries only its latest environment and developer.
Item pickUpStory(StoreSession &session, const QUuid &storyID, const QUuid &environmentID, const QUuid &developerID);
// The retro agent's report card completes the epic's retro stage.
Event writeReportCard(StoreSession &session, const QUuid &epicID, const std::string &text, const QUuid &by);
// The person ticks the retro off, keeping the first tick's time, or
// unticks it.
Epic closeRetro(StoreSession &session, const QUuid &epicID, bool closed);

} // namespace quorl
