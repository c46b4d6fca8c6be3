#pragma once

#include "record/types/event.h"

#include <QUuid>

#include <cstdint>
#include <map>
#include <vector>

namespace quorl {

class StoreSession;

// A subject's history, with the events of a story's subtasks and of an
// epic's phases, oldest first.
std::vector<Event> eventsFor(StoreSession &session, const QUuid &subjectID);
// The subject's warnings, newest first, one per distinct detail.
std::vector<Event> latestWarnings(StoreSession &session, const QUuid &subjectID);
// The same of a subject's events as eventsFor gives them, oldest first.
std::vector<Event> latestWarnings(const std::vector<Event> &events);
// latestWarnings of each subject, read with a few statements for all of
// them rather than one scan of the history per subject; a subject without
// warnings has none in the map.
std::map<QUuid, std::vector<Event>> latestWarningsOf(StoreSession &session, const std::vector<QUuid> &subjectIDs);
// The newest events of the whole project, at most `limit`.
std::vector<Event> recent(StoreSession &session, std::int64_t limit);

} // namespace quorl
