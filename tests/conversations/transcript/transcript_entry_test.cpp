#include "conversations/transcript/transcript_entry.h"
#include "conversations/transcript/transcript_code.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using Category = TranscriptEntry::Category;

TranscriptEntry entryOfRole(std::string role)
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
        {"qualified person", entryOfRole("You · scheduled"), Category::person, false, false},
        {"person under a tool call", withParent(entryOfRole("You")), Category::person, true, true},
        {"word without the dot", entryOfRole("Your turn"), Category::notice, false, false},
        {"assistant under a tool call", withParent(entryOfRole("Assistant")), Category::activity, true, true},
        {"archived agent words", withArchive(entryOfRole("Assistant")), Category::notice, false, false},
        {"interrupted tool call", entryOfRole("Interrupted during a tool call"), Category::notice, false, false},
        {"compaction", entryOfRole("Context compacted"), Category::notice, false, false},
        {"question tool", withParent(withTool(entryOfRole("Tool call"), "AskUserQuestion")), Category::agent, false, false},
        {"question tool with a line", withLine(withTool(entryOfRole("Tool call"), "AskUserQuestion")), Category::agent,
         false, true},
        {"tool error", entryOfRole("Tool error"), Category::activity, true, true},
        {"person with a line", withLine(entryOfRole("You")), Category::person, false, true},
        {"agent with a line under a tool", withLine(withParent(entryOfRole("Agent"))), Category::agent, false, true},
        {"thinking summary", entryOfRole("Thinking summary"), Category::agent, false, false},
        {"named agent", entryOfRole("Agent · Pattern checker"), Category::agent, false, false},
        {"lower-case role", entryOfRole("assistant"), Category::notice, false, false},
        {"unknown role", entryOfRole("Quorl notice"), Category::notice, false, false},
        {"command output", entryOfRole("Command output"), Category::activity, true, true},
        {"background work", entryOfRole("Background work"), Category::activity, true, true},
        {"activity group", withGroup(entryOfRole("Agent activity")), Category::activity, true, true},
        {"other tool named", withTool(entryOfRole("Assistant"), "Bash"), Category::agent, false, false},
        {"a file's diff", entryOfRole("Git diff"), Category::agent, false, false},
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

TEST(TranscriptCode, EqualsAnotherOfTheSameCodeAndLanguage)
{
    const TranscriptCode code("make test\n", "bash");
    EXPECT_EQ(code, TranscriptCode(code));
    EXPECT_EQ(code, TranscriptCode("make test", "bash"));
    EXPECT_NE(code, TranscriptCode("make test", "sh"));
    EXPECT_NE(code, TranscriptCode("make test", std::nullopt));
    EXPECT_NE(code, TranscriptCode("make tests", "bash"));
}

} // namespace
} // namespace quorl
