#pragma once

#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/prototype.h"
#include "record/vocabulary/vocabulary_conversations.h"

#include <QUuid>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorl {

class RecordReadBeside;
class StoreSession;
struct Event;

// The open items in the backlog's order and what their rows need of the
// record beyond them, read for all of them at once: a handful of
// statements however many items there are, in place of a dozen for each.
// Each list is in the order the read of one item gives it.
struct PlanningReads {
    // What a row takes of a conversation about its item.
    struct Conversation {
        QUuid id;
        ConversationRole role;
    };

    std::vector<Item> open;
    // In the order they were opened.
    std::map<QUuid, std::vector<Conversation>> conversations;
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

    // With connections beside the session's, the items and their
    // conversations, the open inputs and the rest are read on them at once
    // and joined after; without, one after the other on the session.
    static PlanningReads read(StoreSession &session, RecordReadBeside *beside);
    // The deferring story's name a deferral event gives, without a leading
    // "from ".
    static std::optional<std::string> deferralName(const Event &event);
};

} // namespace quorl
