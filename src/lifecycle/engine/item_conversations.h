#pragma once

#include <QUuid>

#include <map>
#include <memory>
#include <optional>

namespace quorl {

class AppModel;
class ConversationRuntime;
struct Conversation;

// The live runtime of an item's planner conversation as the application
// holds it, which may differ from what the record has open.
struct ItemConversations {
    // Of the application's planner conversations about the item (subject
    // "item" or "story"), the one created last; the earlier of equals.
    static std::shared_ptr<ConversationRuntime> runtime(AppModel *model, const QUuid &itemID);
    // That runtime of every item with a planner conversation, in one pass.
    static std::map<QUuid, std::shared_ptr<ConversationRuntime>> runtimes(AppModel *model);

private:
    // The item a planner conversation is about; none for any other.
    static std::optional<QUuid> plannedItem(const Conversation &record);
};

} // namespace quorl
