#pragma once

#include <QCoro/QCoroTask>

#include <memory>

namespace quorl {

class AppModel;
class ConversationRuntime;

// Brings a conversation's link to its back-end up to date before it is
// shown: starts the back-end, reads the account, lists the models, their
// efforts and (for Claude) the slash commands, sets the connection label,
// then loads the saved history and the context summary. Throws nothing:
// every failure ends in the conversation's state. Does nothing while the
// conversation works or its history is being rewritten.
QCoro::Task<void> refreshConversation(AppModel &model, std::shared_ptr<ConversationRuntime> runtime,
                                      bool explicitReload);

} // namespace quorl
