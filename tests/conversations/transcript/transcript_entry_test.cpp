#include "conversations/transcript/transcript_entry.h"
#include "conversations/transcript/transcript_code.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using Category = TranscriptEntry::Category;

TranscriptEntry entry(std::string role)
{
    TranscriptEntry made;
    made.id = "e";
    made.role = std::move(role);
    return made;
}

TEST(TranscriptEntryClass, SortsEntriesByTheFirstRuleThatApplies)
{
    struct Case {
        const char *name;
        TranscriptEntry entry;
        Category category;
        bool activity;
        bool foldable;
    };
    auto withParent = [](TranscriptEntry made) {
        made.parentToolUseID = "tool-1";
        return made;
    };
    auto withTool = [](TranscriptEntry made, std::string name) {
        made.tool = TranscriptTool{std::move(name), JSONValue(), {}, std::nullopt};
        return made;
    };
    auto withLine = [](TranscriptEntry made) {
        made.line = TranscriptLine{"You approved the show Login", "body"};
        return made;
    };
    auto withArchive = [](TranscriptEntry made) {
        made.archive = TranscriptArchive{"tool result", "/tmp/a", 10, 3};
        return made;
    };
    auto withGroup = [](TranscriptEntry made) {
        made.activityGroup = TranscriptActivityGroup{{"a", "b"}};
        return made;
    };
    const std::vector<Case> cases{
        {"qualified person", entry("You · scheduled"), Category::person, false, false},
        {"person under a tool call", withParent(entry("You")), Category::person, true, true},
        {"word without the dot", entry("Your turn"), Category::notice, false, false},
        {"assistant under a tool call", withParent(entry("Assistant")), Category::activity, true, true},
        {"archived agent words", withArchive(entry("Assistant")), Category::notice, false, false},
        {"interrupted tool call", entry("Interrupted during a tool call"), Category::notice, false, false},
        {"compaction", entry("Context compacted"), Category::notice, false, false},
        {"question tool", withParent(withTool(entry("Tool call"), "AskUserQuestion")), Category::agent, false, false},
        {"question tool with a line", withLine(withTool(entry("Tool call"), "AskUserQuestion")), Category::agent,
         false, true},
        {"tool error", entry("Tool error"), Category::activity, true, true},
        {"person with a line", withLine(entry("You")), Category::person, false, true},
        {"agent with a line under a tool", withLine(withParent(entry("Agent"))), Category::agent, false, true},
        {"thinking summary", entry("Thinking summary"), Category::agent, false, false},
        {"named agent", entry("Agent · Pattern checker"), Category::agent, false, false},
        {"lower-case role", entry("assistant"), Category::notice, false, false},
        {"unknown role", entry("Quorl notice"), Category::notice, false, false},
        {"command output", entry("Command output"), Category::activity, true, true},
        {"background work", entry("Background work"), Category::activity, true, true},
        {"activity group", withGroup(entry("Agent activity")), Category::activity, true, true},
        {"other tool named", withTool(entry("Assistant"), "Bash"), Category::agent, false, false},
        {"a file's diff", entry("Git diff"), Category::agent, false, false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.entry.category(), c.category) << c.name;
        EXPECT_EQ(c.entry.isActivity(), c.activity) << c.name;
        EXPECT_EQ(c.entry.isFoldable(), c.foldable) << c.name;
    }
}

TEST(TranscriptCode, DropsOnlyOneClosingLineFeed)
{
    struct Case {
        std::string written;
        std::string source;
    };
    for (const Case &c : std::vector<Case>{{"let a = 1\n", "let a = 1"},
                                           {"a\n\n", "a\n"},
                                           {"a", "a"},
                                           {"", ""},
                                           {"\n", ""}})
        EXPECT_EQ(TranscriptCode(c.written, std::nullopt).source(), c.source) << c.written;
    EXPECT_EQ(TranscriptCode("x", "mermaid").language(), std::optional<std::string>("mermaid"));
}

} // namespace
} // namespace quorl
