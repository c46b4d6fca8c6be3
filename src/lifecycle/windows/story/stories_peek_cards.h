#pragma once

#include "lifecycle/models/story_peek_card.h"

class QSettings;

namespace quorl {

struct ConversationViewServices;

// The story pop-out as a page's peek card, beside its conversation.
// `defaults` keeps the split's divider; either may be null.
StoryCardMaker storyPeekCards(const ConversationViewServices *services, QSettings *defaults);
// The decision pop-out of one input as a page's peek card; without the
// conversation services none is made.
InputCardMaker inputPeekCards(const ConversationViewServices *services);

} // namespace quorl
