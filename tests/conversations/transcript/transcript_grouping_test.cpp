#include "conversations/transcript/tag_escape.h"
#include "conversations/transcript/transcript_grouping.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using TranscriptGrouping::OpenState;
using TranscriptGrouping::visibleEntries;

TranscriptEntry row(std::string id, std::string role, std::string text = "")
{
    TranscriptEntry entry;
    entry.id = std::move(id);
    entry.role = std::move(role);
    entry.text = std::move(text);
    return entry;
}

TranscriptEntry call(std::string id, std::string name, JSONValue input = JSONValue(),
                     std::optional<std::string> parent = std::nullopt)
{
    TranscriptEntry entry = row(id, "Tool call");
    entry.tool = TranscriptTool{std::move(name), std::move(input), {}, id};
    entry.parentToolUseID = std::move(parent);
    return entry;
}

TranscriptEntry step(std::string id, std::string parent)
{
    TranscriptEntry entry = row(std::move(id), "Assistant");
    entry.parentToolUseID = std::move(parent);
    return entry;
}

JSONValue input(std::string key, JSONValue value)
{
    return JSONValue(JSONValue::Object{{std::move(key), std::move(value)}});
}

std::vector<std::string> shownIDs(const TranscriptEntries &entries)
{
    std::vector<std::string> lines;
    for (const TranscriptEntry &entry : entries)
        lines.push_back(entry.id + " | " + entry.role);
    return lines;
}

using Lines = std::vector<std::string>;

TEST(TranscriptGrouping, SummarisesEachRunOfActivity)
{
    struct Case {
        const char *name;
        TranscriptEntries entries;
        bool working;
        Lines lines;
    };
    const std::string script = "set -e\n" + std::string(200, 'x');
    const std::vector<Case> cases{
        {"empty", {}, true, {}},
        {"one call between words",
         {row("a", "Assistant"), call("t1", "Bash", input("command", JSONValue("npm test"))), row("b", "Assistant")},
         false,
         {"a | Assistant", "activity-group:t1 | 1 action · npm test", "b | Assistant"}},
        {"mixed run",
         {row("c1", "Command"), row("c2", "Command"), row("bg", "Background work")},
         false,
         {"activity-group:c1 | 2 actions · 1 background event"}},
        {"tool roles without tools",
         {row("t1", "Tool result"), row("t2", "Tool error"), row("t3", "Tool output")},
         false,
         {"activity-group:t1 | 3 activity items"}},
        {"working at the tail",
         {row("a", "Assistant"), call("t1", "Read", input("file_path", JSONValue("/src/a.cpp"))),
          call("t2", "Bash", input("command", JSONValue("npm test"))), row("f", "File changes")},
         true,
         {"a | Assistant", "activity-group:t1 | 3 actions · Working · npm test"}},
        {"working but words after the run",
         {call("t1", "Bash", input("command", JSONValue("ls"))), row("a", "Assistant")},
         true,
         {"activity-group:t1 | 1 action · ls", "a | Assistant"}},
        {"long script",
         {call("t1", "Bash", input("command", JSONValue(script)))},
         false,
         {"activity-group:t1 | 1 action · " + ("set -e " + std::string(173, 'x'))}},
        {"numeric command, string description",
         {call("t1", "Task",
               JSONValue(JSONValue::Object{{"command", JSONValue(3.0)}, {"description", JSONValue("Look around")}}))},
         false,
         {"activity-group:t1 | 1 action · Look around"}},
        {"no known member",
         {call("t1", "WebSearch", input("query", JSONValue("qt")))},
         false,
         {"activity-group:t1 | 1 action · WebSearch"}},
        {"an MCP tool by the manual's name",
         {call("t1", "mcp__quorl__approve_test", input("id", JSONValue("T-1")))},
         false,
         {"activity-group:t1 | 1 action · approve_test"}},
        {"archive splits a run",
         {call("t1", "Bash", input("command", JSONValue("a"))),
          [] {
              TranscriptEntry mark = row("m", "Tool result");
              mark.archive = TranscriptArchive{"tool result", "/tmp/x", 1, 1};
              return mark;
          }(),
          call("t2", "Bash", input("command", JSONValue("b")))},
         false,
         {"activity-group:t1 | 1 action · a", "m | Tool result", "activity-group:t2 | 1 action · b"}},
        {"line splits a run",
         {row("c1", "Command"),
          [] {
              TranscriptEntry lined = row("l", "Command");
              lined.line = TranscriptLine{"Quorl · Note", "Note"};
              return lined;
          }(),
          row("c2", "Command")},
         false,
         {"activity-group:c1 | 1 action", "l | Quorl · Note", "activity-group:c2 | 1 action"}},
        {"orphan parent id",
         {row("a", "Assistant"), step("s", "unknown-tool")},
         false,
         {"a | Assistant", "activity-group:s | 1 activity item"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shownIDs(visibleEntries(c.entries, {}, c.working, false)), c.lines) << c.name;
}

TEST(TranscriptGrouping, TakesTheWorkingDetailFromTheLatestSubAgentCall)
{
    const TranscriptEntries entries{
        call("task", "Task", input("description", JSONValue("Explore"))),
        call("inner", "Bash", input("command", JSONValue("grep -r x")), "task"),
    };
    EXPECT_EQ(shownIDs(visibleEntries(entries, {}, true, false)), (Lines{"activity-group:task | 1 action · Working · grep -r x"}));
    EXPECT_EQ(shownIDs(visibleEntries(entries, {}, false, false)), (Lines{"activity-group:task | 1 action · Explore"}));
}

TEST(TranscriptGrouping, NestsSubAgentStepsUnderOpenToolCalls)
{
    const TranscriptEntries entries{
        row("a", "Assistant"),
        call("task", "Task", input("description", JSONValue("Explore"))),
        step("s1", "task"),
        call("s2", "Agent", JSONValue(), "task"),
        step("s2a", "s2"),
        row("b", "Assistant"),
    };
    struct Case {
        const char *name;
        OpenState expanded;
        bool revealAll;
        Lines lines;
    };
    const std::string group = "activity-group:task | 1 action · Explore";
    const std::vector<Case> cases{
        {"all closed", {}, false, {"a | Assistant", group, "b | Assistant"}},
        {"group open",
         {{"activity-group:task", true}},
         false,
         {"a | Assistant", group, "task | Tool call · 2 subagent steps", "b | Assistant"}},
        {"steps open",
         {{"activity-group:task", true}, {"task", true}},
         false,
         {"a | Assistant", group, "task | Tool call · 2 subagent steps", "s1 | Assistant",
          "s2 | Tool call · 1 subagent step", "b | Assistant"}},
        {"reveal all",
         {},
         true,
         {"a | Assistant", group, "task | Tool call · 2 subagent steps", "s1 | Assistant",
          "s2 | Tool call · 1 subagent step", "s2a | Assistant", "b | Assistant"}},
        {"reveal all but an explicit no",
         {{"s2", false}},
         true,
         {"a | Assistant", group, "task | Tool call · 2 subagent steps", "s1 | Assistant",
          "s2 | Tool call · 1 subagent step", "b | Assistant"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shownIDs(visibleEntries(entries, c.expanded, false, c.revealAll)), c.lines) << c.name;
}

TEST(TranscriptGrouping, DrawsEveryEntryOfAParentLoopOnce)
{
    struct Case {
        const char *name;
        TranscriptEntries entries;
        Lines lines;
    };
    const std::vector<Case> cases{
        {"own parent", {call("t1", "Task", JSONValue(), "t1")}, {"activity-group:t1 | 1 action · Task", "t1 | Tool call"}},
        {"two in a loop",
         {call("t1", "Task", JSONValue(), "t2"), call("t2", "Task", JSONValue(), "t1")},
         {"activity-group:t2 | 1 action · Task", "t2 | Tool call · 1 subagent step", "t1 | Tool call"}},
        {"loop through a shared id",
         {call("x", "Task", JSONValue(), "u"), call("u", "Task", JSONValue(), "x"), row("a", "Assistant"),
          call("x", "Task")},
         {"activity-group:u | 1 action · Task", "u | Tool call · 1 subagent step", "x | Tool call", "a | Assistant",
          "activity-group:x | 1 action · Task", "x | Tool call"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(shownIDs(visibleEntries(c.entries, {}, false, true)), c.lines) << c.name;
}

TEST(TranscriptGrouping, FoldsQuestionResultsAndCompactsWhatThePersonAndQuorlSend)
{
    TranscriptEntry question = call("q1", "AskUserQuestion");
    question.role = "Question";
    TranscriptEntry firstAnswer = row("r1", "Tool result", "first");
    firstAnswer.result = TranscriptToolResult{"q1", "Blue", false};
    TranscriptEntry secondAnswer = row("r2", "Tool result", "second");
    secondAnswer.result = TranscriptToolResult{"q1", "Green", false};
    TranscriptEntry otherResult = row("r3", "Assistant", "other");
    otherResult.result = TranscriptToolResult{"elsewhere", "x", false};
    const TranscriptEntries entries{
        question,
        firstAnswer,
        row("p", "You · scheduled",
            "<quorl-agent-message from=\"person\" kind=\"answer\" title=\"You\">\nRe\n> Use " + envelopeEscaped("<quorl-agent-message>")
                + " here. Yes\n</quorl-agent-message>"),
        secondAnswer,
        otherResult,
        row("brief", "You", "# Your role: Developer\nWrite code."),
        row("agent", "Agent", "# Your role: Developer\nnot compacted"),
        // A brief Quorl sends, cancelled and on its way: shown whole, it read
        // as the raw brief until the agent's history held it as the person's.
        row("cancelled", "Quorl · Cancelled", "# Your role: Planner\nPlan it."),
        row("sending", "Quorl", "# Your role: Planner\nPlan it."),
        row("lookalike", "Quorlish", "# Your role: Planner\nnot compacted"),
    };
    const TranscriptEntries visible = visibleEntries(entries, {}, false, false);
    EXPECT_EQ(shownIDs(visible), (Lines{"q1 | Question", "p | You answered: Use <quorl-agent-message> here. · scheduled",
                                     "r3 | Assistant", "brief | Developer brief", "agent | Agent",
                                     "cancelled | Planner brief · Cancelled", "sending | Planner brief",
                                     "lookalike | Quorlish"}));
    EXPECT_EQ(visible[0].result, (TranscriptToolResult{"q1", "Green", false}));
    EXPECT_EQ(visible[1].text, "Re\n> Use <quorl-agent-message> here. Yes");
    EXPECT_TRUE(visible[1].line);
    EXPECT_EQ(visible[3].text, "# Your role: Developer\nWrite code.");
    EXPECT_FALSE(visible[4].line);
}

} // namespace
} // namespace quorl
