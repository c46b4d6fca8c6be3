#include "conversations/transcript/quorl_senders.h"

#include "conversations/transcript/transcript_entry.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace quorl {
namespace {

// The id of the message an entry is a part of.
std::string_view messageOf(std::string_view entryID)
{
    return entryID.substr(0, entryID.find(':'));
}

} // namespace

void showQuorlSender(TranscriptEntry &entry, const QuorlSenders &kept)
{
    if (entry.role != "You")
        return;
    const auto found = std::find_if(kept.begin(), kept.end(), [&entry](const QuorlSender &message) {
        return message.messageID == entry.id || message.messageID == messageOf(entry.id);
    });
    if (found != kept.end())
        entry.role = found->sender;
}

QuorlSenders showQuorlSenders(TranscriptEntries &entries, const QuorlSenders &kept)
{
    if (kept.empty())
        return {};
    std::unordered_map<std::string_view, const std::string *> senders;
    senders.reserve(kept.size());
    for (const QuorlSender &message : kept)
        senders.emplace(message.messageID, &message.sender);
    std::unordered_set<std::string_view> shown;
    for (TranscriptEntry &entry : entries) {
        const std::string_view id(entry.id);
        auto found = senders.find(id);
        if (found == senders.end())
            found = senders.find(messageOf(id));
        if (found == senders.end())
            continue;
        shown.insert(found->first);
        if (entry.role == "You")
            entry.role = *found->second;
    }
    QuorlSenders held;
    for (const QuorlSender &message : kept)
        if (shown.contains(message.messageID))
            held.push_back(message);
    return held;
}

} // namespace quorl
