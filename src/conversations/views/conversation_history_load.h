#pragma once

#include <QCoro/QCoroTask>

#include <memory>

namespace quorl {

class AppModel;
class ConversationRuntime;

// Loads the saved history of a conversation shown with an empty transcript
// that has an agent session to load it from. A load already under way for
// the conversation is not started twice, so a pane and the view it embeds,
// both shown at once, connect and read the history once.
QCoro::Task<void> loadMissingHistory(AppModel &model, std::shared_ptr<ConversationRuntime> runtime);

} // namespace quorl
