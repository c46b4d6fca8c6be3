#pragma once

#include "app/conversations/runtime_list.h"
#include "conversations/conversation_recency.h"

#include <QUuid>

#include <map>
#include <memory>
#include <vector>

class QTimeZone;

namespace quorl {

class AppModel;
class ConversationNavigationState;

// What the conversation list shows at one moment: the candidates of the
// project (or of every project), those that pass the navigation state, and
// their recency groups.
struct ConversationListing {
    bool anyCandidates = false;
    std::vector<ConversationRecency::Group> groups;
    std::map<QUuid, std::shared_ptr<ConversationRuntime>> listed;

    // The candidates are the model's project's conversations, or every
    // conversation when the navigation lists all projects.
    static ConversationListing of(const AppModel &model, const ConversationNavigationState &navigation, Date now,
                                  const QTimeZone &zone);
    static ConversationListing of(const RuntimeList &candidates, const ConversationNavigationState &navigation,
                                  Date now, const QTimeZone &zone);
};

} // namespace quorl
