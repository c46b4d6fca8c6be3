#pragma once

#include "record/types/event.h"

#include <QUuid>

#include <optional>
#include <string>

namespace quorl {

class StoreSession;

// Writes one line of a subject's history inside the caller's transaction,
// at the store's current time. The detail is stored as given: callers that
// copy free text into it make it one line first.
Event recordEvent(StoreSession &session, EventKind kind, EventSubjectKind subjectKind, const QUuid &subjectID,
                  const std::optional<QUuid> &conversationID = std::nullopt,
                  std::optional<std::string> detail = std::nullopt,
                  std::optional<std::string> commitSHA = std::nullopt);

// A line of an epic's history written by no conversation.
Event recordOnEpic(StoreSession &session, EventKind kind, const QUuid &epicID, std::optional<std::string> detail);

} // namespace quorl
