#include "conversations/transcript/transcript_entry.h"

#include "conversations/lifecycle/work_format.h"

#include <initializer_list>
#include <memory>
#include <string_view>
#include <utility>

namespace quorl {

namespace {

constexpr std::string_view questionTool = "AskUserQuestion";

bool isOneOf(std::string_view role, std::initializer_list<std::string_view> roles)
{
    for (std::string_view candidate : roles) {
        if (role == candidate)
            return true;
    }
    return false;
}

bool asksTheQuestion(const TranscriptEntry &entry)
{
    return entry.tool && entry.tool->name == questionTool;
}

// The roles and links that make an entry work rather than words; a question
// to the person is never work, whatever else it carries.
bool isWorkRow(const TranscriptEntry &entry)
{
    if (asksTheQuestion(entry))
        return false;
    return entry.activityGroup || entry.parentToolUseID || entry.role.starts_with("Tool")
           || isOneOf(entry.role, {"Command", "Command output", "File changes", "Background work", "Agent activity"});
}

} // namespace

std::string shownToolName(const std::string &name)
{
    constexpr std::string_view mcp = "mcp__";
    if (!name.starts_with(mcp))
        return name;
    const std::size_t server = name.find("__", mcp.size());
    if (server == std::string::npos || server == mcp.size() || server + 2 >= name.size())
        return name;
    return name.substr(server + 2);
}

TranscriptEntry TranscriptEntry::message(std::string id, std::string role, std::string text)
{
    TranscriptEntry made;
    made.id = std::move(id);
    made.role = std::move(role);
    made.text = std::move(text);
    return made;
}

TranscriptEntry::Category TranscriptEntry::category() const
{
    if (archive)
        return Category::notice;
    if (isOneOf(role, {"Context compacted", "History unavailable", "Cache cooled", "Interrupted",
                       "Interrupted during a tool call"}))
        return Category::notice;
    if (role == "You" || role.starts_with("You · "))
        return Category::person;
    if (isActivity())
        return Category::activity;
    if (role == "Assistant" || role == "Agent" || role.starts_with("Agent · "))
        return Category::agent;
    if (isOneOf(role, {"Plan", "Question", "Thinking summary"}) || asksTheQuestion(*this))
        return Category::agent;
    // A file's diff, shown alone in its sheet, is content to read as code.
    if (isOneOf(role, {"Git diff", "Sample diff"}))
        return Category::agent;
    return Category::notice;
}

bool TranscriptEntry::isActivity() const
{
    if (line)
        return false;
    return isWorkRow(*this);
}

bool TranscriptEntry::isFoldable() const
{
    return line.has_value() || isWorkRow(*this);
}

std::string TranscriptCompaction::text() const
{
    if (pre && post) {
        // Counts come from the agent and may be any 64-bit numbers.
        std::int64_t reclaimed = 0;
        if (*pre > *post && __builtin_sub_overflow(*pre, *post, &reclaimed))
            reclaimed = INT64_MAX;
        return "Reclaimed " + WorkFormat::tokenCount(reclaimed) + " tokens: " + WorkFormat::tokenCount(*pre) + " before, "
               + WorkFormat::tokenCount(*post) + " after";
    }
    if (pre)
        return WorkFormat::tokenCount(*pre) + " tokens before";
    if (post)
        return WorkFormat::tokenCount(*post) + " tokens after compaction";
    return "Compacted";
}

SharedTranscriptEntries sharedEntries(const TranscriptEntries &entries)
{
    SharedTranscriptEntries shared;
    shared.reserve(entries.size());
    for (const TranscriptEntry &entry : entries)
        shared.push_back(std::make_shared<const TranscriptEntry>(entry));
    return shared;
}

bool sameEntry(const SharedTranscriptEntry &one, const SharedTranscriptEntry &other)
{
    return one == other || *one == *other;
}

} // namespace quorl
