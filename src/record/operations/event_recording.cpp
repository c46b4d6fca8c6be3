#include "record/operations/event_recording.h"

#include "record/store_session.h"

namespace quorl {

Event recordEvent(StoreSession &session, EventKind kind, EventSubjectKind subjectKind, const QUuid &subjectID,
                  const std::optional<QUuid> &conversationID, std::optional<std::string> detail,
                  std::optional<std::string> commitSHA)
{
    return session.insertRow(Event(session.now(), kind, subjectKind, subjectID, conversationID, std::move(commitSHA),
                                   std::move(detail), std::nullopt));
}

Event recordOnEpic(StoreSession &session, EventKind kind, const QUuid &epicID, std::optional<std::string> detail)
{
    return recordEvent(session, kind, EventSubjectKind::epic, epicID, std::nullopt, std::move(detail));
}

} // namespace quorl
