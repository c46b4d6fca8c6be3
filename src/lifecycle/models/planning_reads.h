#pragma once

#include "record/types/input.h"
#include "record/types/prototype.h"
#include "record/types/role_conversation.h"

#include <QUuid>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorl {

class StoreSession;
struct Event;
struct Item;

// What the Planning rows need of the record beyond the open items, read
// for all of them at once: a handful of statements however many items
// there are, in place of a dozen for each. Each list is in the order the
// read of one item gives it.
struct PlanningReads {
    std::map<QUuid, std::vector<RoleConversation>> conversations;
    // The unanswered inputs about the item or its conversations, about its
    // live shows, or about live questions its conversations asked.
    std::map<QUuid, std::vector<Input>> openInputs;
    // The items an agent works on right now: an open working stretch of the
    // item or of one of its conversations.
    std::set<QUuid> working;
    // The prototypes not burnt.
    std::map<QUuid, std::vector<Prototype>> prototypes;
    // The story that deferred the item, from its first deferral event.
    std::map<QUuid, std::optional<std::string>> deferredFrom;
    std::map<QUuid, std::size_t> outcomeStories;

    static PlanningReads read(StoreSession &session, const std::vector<Item> &items);
    // The deferring story's name a deferral event gives, without a leading
    // "from ".
    static std::optional<std::string> deferralName(const Event &event);
};

} // namespace quorl
