#include "record/queries/history_queries.h"

#include "record/database/live_select.h"
#include "record/store_session.h"

#include <algorithm>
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

std::map<QUuid, std::vector<Event>> latestWarningsOf(StoreSession &session, const std::vector<QUuid> &subjectIDs)
{
    // Bounded lists keep each statement well under SQLite's count of
    // parameters; a subject's subtasks and phases always go with it, so
    // each subject's events keep their order within one statement.
    constexpr std::size_t perStatement = 400;
    const std::set<QUuid> unique(subjectIDs.begin(), subjectIDs.end());
    const std::vector<QUuid> subjects(unique.begin(), unique.end());
    std::map<QUuid, std::vector<Event>> warnings;
    for (std::size_t first = 0; first < subjects.size(); first += perStatement) {
        const std::vector<QUuid> part(subjects.begin() + std::ptrdiff_t(first),
                                      subjects.begin() + std::ptrdiff_t(std::min(subjects.size(), first + perStatement)));
        // Whose history an event's subject belongs to. Deleted subtasks and
        // phases count, as they do in eventsFor.
        std::map<QUuid, QUuid> owners;
        for (const QUuid &subject : part)
            owners.emplace(subject, subject);
        const auto [placeholders, values] = StoreSession::list(part);
        for (const Row &row : session.database().query(
                 "SELECT id, story_id FROM subtasks WHERE story_id IN (" + placeholders + ")", values, "subtasks"))
            owners.emplace(row.uuid("id"), row.uuid("story_id"));
        for (const Row &row : session.database().query(
                 "SELECT id, epic_id FROM phases WHERE epic_id IN (" + placeholders + ")", values, "phases"))
            owners.emplace(row.uuid("id"), row.uuid("epic_id"));
        std::vector<QUuid> kept;
        kept.reserve(owners.size());
        for (const auto &[subject, owner] : owners)
            kept.push_back(subject);
        const auto [subjectList, subjectValues] = StoreSession::list(kept);
        std::map<QUuid, std::vector<Event>> histories;
        for (Event &event : selectLive<Event>(session, "kind = 'warning' AND subject_id IN (" + subjectList + ")",
                                              "at, created_at, rowid", subjectValues))
            histories[owners.at(event.subjectID)].push_back(std::move(event));
        for (const auto &[owner, events] : histories)
            warnings.emplace(owner, latestWarnings(events));
    }
    return warnings;
}

std::vector<Event> recent(StoreSession &session, std::int64_t limit)
{
    return selectLive<Event>(session, "1", "at DESC, created_at DESC, rowid DESC", {}, limit);
}

} // namespace quorl
