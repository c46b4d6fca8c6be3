#pragma once

#include "lifecycle/engine/snapshot/id_map.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/prototype.h"
#include "record/vocabulary/vocabulary_conversations.h"

#include <QUuid>

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace quorl {

class RecordReadBeside;
class StoreSession;
struct Event;

// The open items in the backlog's order and what their rows need of the
// record beyond them, read for all of them at once: a handful of
// statements however many items there are, in place of a dozen for each.
// Each list is in the order the read of one item gives it. By hash: each
// of the twenty thousand rows of a large record looks its item up in all
// of them.
struct PlanningReads {
    // What a row takes of a conversation about its item.
    struct Conversation {
        QUuid id;
        ConversationRole role;
    };

    std::vector<Item> open;
    // In the order they were opened.
    IdMap<std::vector<Conversation>> conversations;
    // The unanswered inputs about the item or its conversations, about its
    // live shows, or about live questions its conversations asked.
    IdMap<std::vector<Input>> openInputs;
    // The items an agent works on right now: an open working stretch of the
    // item or of one of its conversations.
    std::unordered_set<QUuid, IdHash> working;
    // The prototypes not burnt.
    IdMap<std::vector<Prototype>> prototypes;
    // The story that deferred the item, from its first deferral event.
    IdMap<std::optional<std::string>> deferredFrom;
    IdMap<std::size_t> outcomeStories;

    // With connections beside the session's, the items and their
    // conversations, the open inputs and the rest are read on them at once
    // and joined after; without, one after the other on the session.
    static PlanningReads read(StoreSession &session, RecordReadBeside *beside);
    // The deferring story's name a deferral event gives, without a leading
    // "from ".
    static std::optional<std::string> deferralName(const Event &event);
};

} // namespace quorl
