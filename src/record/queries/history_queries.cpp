#include "record/queries/history_queries.h"

#include "record/database/live_select.h"
#include "record/store_session.h"

#include <set>
#include <string>

namespace quorl {

std::vector<Event> eventsFor(StoreSession &session, const QUuid &subjectID)
{
    const SQLValue id = sqlUUID(subjectID);
    return selectLive<Event>(session,
                             "subject_id = ?\n"
                             "OR subject_id IN (SELECT id FROM subtasks WHERE story_id = ?)\n"
                             "OR subject_id IN (SELECT id FROM phases WHERE epic_id = ?)",
                             "at, created_at, rowid", {id, id, id});
}

std::vector<Event> latestWarnings(StoreSession &session, const QUuid &subjectID)
{
    return latestWarnings(eventsFor(session, subjectID));
}

std::vector<Event> latestWarnings(const std::vector<Event> &events)
{
    std::vector<Event> kept;
    std::set<std::string> details;
    for (auto event = events.rbegin(); event != events.rend(); ++event) {
        if (event->kind != EventKind::warning)
            continue;
        if (details.insert(event->detail.value_or(std::string())).second)
            kept.push_back(*event);
    }
    return kept;
}

std::vector<Event> recent(StoreSession &session, std::int64_t limit)
{
    return selectLive<Event>(session, "1", "at DESC, created_at DESC, rowid DESC", {}, limit);
}

} // namespace quorl
