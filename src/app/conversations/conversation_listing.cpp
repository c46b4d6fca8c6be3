#include "app/conversations/conversation_listing.h"

#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/conversations/conversation_navigation.h"

namespace quorl {

ConversationListing ConversationListing::of(const AppModel &model, const ConversationNavigationState &navigation,
                                            Date now, const QTimeZone &zone)
{
    return of(navigation.allProjects() ? model.conversations() : model.projectConversations(), navigation, now, zone);
}

ConversationListing ConversationListing::of(const RuntimeList &candidates, const ConversationNavigationState &navigation,
                                            Date now, const QTimeZone &zone)
{
    ConversationListing listing;
    listing.anyCandidates = !candidates.empty();
    std::vector<Conversation> records;
    records.reserve(candidates.size());
    for (const auto &runtime : candidates) {
        if (!navigation.matches(*runtime))
            continue;
        records.push_back(runtime->record());
        listing.listed.emplace(runtime->id(), runtime);
    }
    listing.groups = ConversationRecency::groups(records, now, zone);
    return listing;
}

} // namespace quorl
