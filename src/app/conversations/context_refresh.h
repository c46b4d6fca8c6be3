#pragma once

#include "core/time/date.h"

#include <QCoro/QCoroTask>

#include <memory>

namespace quorl {

class AppModel;
class ConversationRuntime;
class JSONValue;

// Asks the Claude bridge for the session's context summary and keeps it on
// the conversation. Throws nothing: a failure goes into the conversation's
// context error. Does nothing for Codex conversations, without a session,
// or while a refresh of the conversation already runs.
QCoro::Task<void> refreshContext(AppModel &model, std::shared_ptr<ConversationRuntime> runtime);

// Keeps the counts of a Codex "thread/tokenUsage/updated" notification when
// they are about the running turn, or after it about the latest one.
void applyCodexTokenUsage(ConversationRuntime &runtime, const JSONValue &params, Date now);

} // namespace quorl
