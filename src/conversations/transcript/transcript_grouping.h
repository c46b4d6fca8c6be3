#pragma once

#include "conversations/transcript/transcript_entry.h"

#include <map>
#include <span>
#include <string>

namespace quorl {

// The entries a transcript draws, derived afresh from the whole list on
// every update: question results folded into their question, the person's
// envelopes and briefs compacted to their line, sub-agent steps nested under
// the tool call that started them, and runs of activity grouped under a
// one-line summary.
namespace TranscriptGrouping {

// Open state by group id ("activity-group:<first member id>") and by the id
// of a tool call with steps; an id not in the map follows `revealAll`.
using OpenState = std::map<std::string, bool>;

TranscriptEntries visibleEntries(const TranscriptEntries &entries, const OpenState &expanded, bool working,
                                 bool revealAll);
// The entries shown as given are those given, shared.
SharedTranscriptEntries visibleEntries(std::span<const SharedTranscriptEntry> entries, const OpenState &expanded,
                                       bool working, bool revealAll);

// Each question's result taken out of the list and into the question entry.
TranscriptEntries foldingQuestionResults(const TranscriptEntries &entries);
// Whether the entry is a question the agent put to the person, whose answer
// arrives as a result of its own.
bool asksQuestion(const TranscriptEntry &entry);
// The person's entry shown as its agent-message line, when it has one.
TranscriptEntry compacted(const TranscriptEntry &entry);

inline constexpr const char *groupIDPrefix = "activity-group:";

} // namespace TranscriptGrouping

} // namespace quorl
