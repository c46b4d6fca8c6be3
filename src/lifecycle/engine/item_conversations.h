#pragma once

#include <QUuid>

#include <memory>

namespace quorl {

class AppModel;
class ConversationRuntime;

// The live runtime of an item's planner conversation as the application
// holds it, which may differ from what the record has open.
struct ItemConversations {
    // Of the application's planner conversations about the item (subject
    // "item" or "story"), the one created last; the earlier of equals.
    static std::shared_ptr<ConversationRuntime> runtime(AppModel *model, const QUuid &itemID);
};

} // namespace quorl
