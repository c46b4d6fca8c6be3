#pragma once

#include "conversations/transcript/transcript_entry.h"

#include <string>

namespace quorl {
struct TranscriptImage;
}

namespace quorl::testing {

// One conversation of every kind of transcript row: the person's messages
// with pictures, rich agent replies, activity, questions, notices.
TranscriptEntries fixtureConversation();
// The images the fixture's replies name: one shown, one loading, one remote,
// one missing.
TranscriptImage fixtureImage(const std::string &source);

} // namespace quorl::testing
