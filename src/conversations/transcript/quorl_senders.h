#pragma once

#include "conversations/transcript/transcript_entries.h"

#include <string>
#include <vector>

namespace quorl {

// A message Quorl wrote itself (a role's opening, a resume, a compaction, a
// request a button words), by the id it was sent under, with the sender it
// shows under. The agents save it as a user message like any other, so only
// Quorl knows it was not the person's.
struct QuorlSender {
    std::string messageID;
    std::string sender;

    bool operator==(const QuorlSender &) const = default;
};
using QuorlSenders = std::vector<QuorlSender>;

// Shows the entries of Quorl's own messages, which a saved history reads as
// the person's ("You"), under their senders, as the live transcript does. An
// entry is a message's when it has the message's id, or the id followed by
// the ":" of the parts of one message. Gives the senders of `kept` whose
// messages the entries hold, in their order: what the history no longer
// holds is not kept.
QuorlSenders showQuorlSenders(TranscriptEntries &entries, const QuorlSenders &kept);
// The same for one entry the agent reports while the conversation runs.
void showQuorlSender(TranscriptEntry &entry, const QuorlSenders &kept);

} // namespace quorl
