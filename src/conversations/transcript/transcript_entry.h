#pragma once

#include "conversations/composer/conversation_attachment.h"
#include "conversations/conversation_task.h"
#include "conversations/transcript/transcript_archive.h"
#include "conversations/transcript/transcript_entries.h"
#include "conversations/transcript/transcript_line.h"
#include "conversations/usage/token_usage.h"
#include "core/json/json_value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// The name the agents' manual gives a tool: an MCP tool's own name, without
// the "mcp__<server>__" its agent calls it by ("approve_test", not
// "mcp__quorl__approve_test"); any other name as it is.
std::string shownToolName(const std::string &name);

struct TranscriptTool {
    // As the agent calls it; what is shown is `shownToolName` of it.
    std::string name;
    JSONValue input;
    std::vector<std::string> changedPaths;
    std::optional<std::string> id;

    bool operator==(const TranscriptTool &) const = default;
};

struct TranscriptToolResult {
    std::string toolUseID;
    std::string text;
    bool isError = false;

    bool operator==(const TranscriptToolResult &) const = default;
};

struct TranscriptUsage {
    std::string messageID;
    TokenUsage tokens;

    bool operator==(const TranscriptUsage &) const = default;
};

struct TranscriptActivityGroup {
    std::vector<std::string> memberIDs;

    bool operator==(const TranscriptActivityGroup &) const = default;
};

// A history point at which the conversation can be rolled back or forked.
struct TranscriptCheckpoint {
    enum class Unit { message, turn };

    std::string through;
    std::optional<std::string> before;
    Unit unit = Unit::message;

    bool operator==(const TranscriptCheckpoint &) const = default;
};

struct TranscriptCompaction {
    std::optional<std::int64_t> pre;
    std::optional<std::int64_t> post;

    // The line shown for the compaction, counts in their short form.
    std::string text() const;

    bool operator==(const TranscriptCompaction &) const = default;
};

// One row of a conversation's transcript; unique by id within it.
struct TranscriptEntry {
    // The class that picks an entry's colours and where its buttons sit.
    enum class Category { person, agent, activity, notice };

    std::string id;
    std::string role;
    std::string text;
    std::optional<std::vector<ConversationTask>> checklist;
    std::optional<TranscriptTool> tool;
    std::optional<TranscriptUsage> usage;
    std::vector<ConversationAttachment> attachments;
    std::optional<TranscriptActivityGroup> activityGroup;
    std::optional<TranscriptArchive> archive;
    std::optional<TranscriptCheckpoint> checkpoint;
    std::optional<TranscriptCompaction> compaction;
    std::optional<TranscriptToolResult> result;
    std::optional<std::string> parentToolUseID;
    std::optional<TranscriptLine> line;

    // An entry with only its id, role and text set.
    static TranscriptEntry message(std::string id, std::string role, std::string text);

    Category category() const;
    // Work shown as activity: tool calls, commands, file changes, steps of a
    // sub-agent.
    bool isActivity() const;
    // Whether the entry can fold to a one-line disclosure.
    bool isFoldable() const;

    bool operator==(const TranscriptEntry &) const = default;
};

// Each entry copied once into the shared list.
SharedTranscriptEntries sharedEntries(const TranscriptEntries &entries);
// Whether two shared entries are equal, the same one or not.
bool sameEntry(const SharedTranscriptEntry &one, const SharedTranscriptEntry &other);

} // namespace quorl
