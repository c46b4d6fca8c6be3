#include "conversations/transcript/claude_transcript.h"
#include "core/json/json_value.h"
#include "support/json_value_printer.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace quorl {
namespace {

JSONValue json(const std::string &text)
{
    return JSONValue::decode(text);
}

TranscriptEntries entriesOf(const std::string &event)
{
    return ClaudeTranscript::entries(json(event));
}

std::string userEvent(const std::string &text, const std::string &extra = R"("origin": {"kind": "human"})")
{
    return R"({"type": "user", "uuid": "U", "message": {"content": )" + JSONValue(text).encode() + "}, " + extra + "}";
}

// A tiny valid PNG header is enough: the bytes are carried, not decoded.
const std::string pngBase64 = "iVBORw0KGgo=";

TEST(ClaudeTranscript, SystemEventsGiveOneEntryOrNone)
{
    struct Case {
        std::string event;
        std::optional<std::pair<std::string, std::string>> roleAndText;
    };
    const std::vector<Case> cases{
        {R"({"type": "system", "uuid": "U", "subtype": "compact_boundary",
             "compact_metadata": {"pre_tokens": 180000, "post_tokens": 24000}})",
         std::pair{"Context compacted", "Reclaimed 156k tokens: 180k before, 24k after"}},
        {R"({"type": "system", "uuid": "U", "subtype": "compact_boundary"})", std::pair{"Context compacted", "Compacted"}},
        {R"({"type": "system", "uuid": "U", "subtype": "notification", "text": "Heads up"})",
         std::pair{"Provider notification", "Heads up"}},
        {R"({"type": "system", "uuid": "U", "subtype": "local_command_output", "content": "done"})",
         std::pair{"Command output", "done"}},
        {R"({"type": "system", "uuid": "U", "subtype": "notification", "text": 5})", std::nullopt},
        {R"({"type": "system", "uuid": "U", "subtype": "init"})", std::nullopt},
        {R"({"type": "system", "uuid": "U"})", std::nullopt},
        {R"({"type": "result", "uuid": "U"})", std::nullopt},
        {R"({"uuid": "U", "message": {"content": "hello"}})", std::nullopt},
        {R"([1, 2])", std::nullopt},
    };
    for (const Case &test : cases) {
        const TranscriptEntries entries = entriesOf(test.event);
        if (!test.roleAndText) {
            EXPECT_TRUE(entries.empty()) << test.event;
            continue;
        }
        ASSERT_EQ(entries.size(), 1u) << test.event;
        EXPECT_EQ(entries[0].id, "U");
        EXPECT_EQ(entries[0].role, test.roleAndText->first);
        EXPECT_EQ(entries[0].text, test.roleAndText->second);
    }
    const auto compaction = entriesOf(cases[0].event)[0].compaction;
    EXPECT_EQ(compaction, (TranscriptCompaction{180000, 24000}));
}

TEST(ClaudeTranscript, PersonsPlainStringBecomesOneEntry)
{
    const TranscriptEntries entries = entriesOf(userEvent("hello"));
    ASSERT_EQ(entries.size(), 1u);
    TranscriptEntry expected;
    expected.id = "U";
    expected.role = "You";
    expected.text = "hello";
    EXPECT_EQ(entries[0], expected);
}

TEST(ClaudeTranscript, MergesOneSendersTextAndNumbersLaterEntries)
{
    const TranscriptEntries entries = entriesOf(R"({"type": "assistant", "uuid": "U", "message": {
        "id": "msg_1", "model": "claude",
        "usage": {"input_tokens": 10, "output_tokens": 5, "cache_read_input_tokens": 7},
        "content": [{"type": "text", "text": "One"}, {"type": "thinking", "thinking": "hidden"},
                    {"type": "text", "text": "Two"},
                    {"type": "tool_use", "id": "toolu_1", "name": "Bash", "input": {"command": "ls -la"}},
                    {"type": "text", "text": "Three"}, {"type": "text", "text": ""}]}})");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].id, "U");
    EXPECT_EQ(entries[0].role, "Assistant");
    EXPECT_EQ(entries[0].text, "One\n\nTwo");
    EXPECT_EQ(entries[0].usage, (TranscriptUsage{"msg_1", TokenUsage{10, 5, 7, std::nullopt}}));
    EXPECT_EQ(entries[1].id, "U:tool:3");
    EXPECT_EQ(entries[1].role, "Tool \u00B7 Bash");
    EXPECT_EQ(entries[1].text, "```sh\nls -la\n```");
    EXPECT_EQ(entries[1].tool, (TranscriptTool{"Bash", json(R"({"command": "ls -la"})"), {}, "toolu_1"}));
    EXPECT_FALSE(entries[1].usage);
    EXPECT_EQ(entries[2].id, "U:text:1");
    EXPECT_EQ(entries[2].text, "Three");
    EXPECT_FALSE(entries[2].usage);
}

TEST(ClaudeTranscript, UsageBelongsOnlyToRealMainThreadReplies)
{
    const std::string usage = R"("usage": {"input_tokens": 1})";
    struct Case {
        std::string event;
        std::string role;
        bool hasUsage;
    };
    const std::vector<Case> cases{
        {R"({"type": "assistant", "uuid": "U", "message": {"model": "x", )" + usage + R"(, "content": "hi"}})", "Assistant", true},
        {R"({"type": "assistant", "uuid": "U", "message": {"model": "<synthetic>", )" + usage + R"(, "content": "hi"}})", "Provider note", false},
        {R"({"type": "assistant", "uuid": "U", "isSynthetic": true, "message": {)" + usage + R"(, "content": "hi"}})", "Provider note", false},
        {R"({"type": "assistant", "uuid": "U", "parent_tool_use_id": "toolu_9", "message": {)" + usage + R"(, "content": "hi"}})", "Agent", false},
        {R"({"type": "assistant", "uuid": "U", "message": {"usage": {"input_tokens": 1.5}, "content": "hi"}})", "Assistant", false},
    };
    for (const Case &test : cases) {
        const TranscriptEntries entries = entriesOf(test.event);
        ASSERT_EQ(entries.size(), 1u) << test.event;
        EXPECT_EQ(entries[0].role, test.role) << test.event;
        EXPECT_EQ(entries[0].usage.has_value(), test.hasUsage) << test.event;
        if (test.hasUsage) {
            EXPECT_EQ(entries[0].usage->messageID, "U") << "without a message id the event's uuid stands in";
        }
    }
}

TEST(ClaudeTranscript, WordsUserTextBySender)
{
    const std::string envelope = R"(<quorl-agent-message from="reviewer" kind="message" title="Reviewer">Looks fine.</quorl-agent-message>)";
    struct Case {
        std::string text;
        std::string extra;
        std::string role;
        std::string shown;
    };
    const std::string human = R"("origin": {"kind": "human"})";
    const std::string tooling = R"("origin": {"kind": "hook"})";
    const std::vector<Case> cases{
        {"  [Request interrupted by user]\n", human, "Interrupted", "  [Request interrupted by user]\n"},
        {"[Request interrupted by user for tool use]", human, "Interrupted during a tool call",
         "[Request interrupted by user for tool use]"},
        {"<task-notification>done</task-notification>", human, "Background work",
         "<task-notification>done</task-notification>"},
        {"\n" + envelope + "\n", human, "Agent \u00B7 Reviewer", "Looks fine."},
        {R"(<quorl-agent-message from="reviewer" kind="message">Hi</quorl-agent-message>)", human, "Agent \u00B7 Message", "Hi"},
        {R"(<quorl-agent-message from="quorl" kind="gate" title="Quorl">Gate passed.</quorl-agent-message>)", human,
         "Quorl notice", "Gate passed."},
        {"<local-command-stdout>\n  built  \n</local-command-stdout>", human, "Command output", "built"},
        {"<system-reminder>be brief</system-reminder>\n\nPlease fix it", "", "You", "Please fix it"},
        {"<system-reminder>a</system-reminder> <ide_selection>b</ide_selection>", "", "Provider context",
         "<system-reminder>a</system-reminder> <ide_selection>b</ide_selection>"},
        {"<command-name>/clear</command-name>", tooling, "Provider context", "<command-name>/clear</command-name>"},
        {"<command-name>/clear</command-name>", "", "Provider context", "<command-name>/clear</command-name>"},
        {"<command-name>/clear</command-name>", human, "You", "<command-name>/clear</command-name>"},
        {"<b>bold</b>", "", "You", "<b>bold</b>"},
        {"Can you review?", R"("origin": {"kind": "peer", "name": "Planner"})", "Agent \u00B7 Planner", "Can you review?"},
        {"Can you review?", R"("origin": {"kind": "peer"})", "Agent \u00B7 Message", "Can you review?"},
        {"Task finished", R"("origin": {"kind": "task-notification"})", "Background work", "Task finished"},
        {"Read this", R"("origin": {"kind": 7})", "You", "Read this"},
        {"Sub-agent prompt", R"("parent_tool_use_id": "toolu_1")", "Agent context", "Sub-agent prompt"},
    };
    for (const Case &test : cases) {
        const std::string event = userEvent(test.text, test.extra.empty() ? R"("x": 0)" : test.extra);
        const TranscriptEntries entries = entriesOf(event);
        ASSERT_EQ(entries.size(), 1u) << test.text;
        EXPECT_EQ(entries[0].role, test.role) << test.text;
        EXPECT_EQ(entries[0].text, test.shown) << test.text;
    }
    const TranscriptEntries wrapped = entriesOf(userEvent(envelope));
    ASSERT_TRUE(wrapped[0].line);
    EXPECT_EQ(*wrapped[0].line, (TranscriptLine{"Reviewer \u00B7 Looks fine.", "Looks fine."}));
    EXPECT_FALSE(entriesOf(userEvent("plain"))[0].line);
    EXPECT_EQ(entriesOf(userEvent("Sub", R"("parent_tool_use_id": "toolu_1")"))[0].parentToolUseID, "toolu_1");
}

// The tooling may put thousands of blocks before the person's words.
// Dropping each copied the rest of the text, minutes for forty thousand;
// they are now dropped in one pass.
TEST(ClaudeTranscript, DropsThousandsOfHookBlocksBeforeThePersonsWords)
{
    std::string text;
    for (int index = 0; index < 40'000; ++index)
        text += "<system-reminder>" + std::string(100, 'r') + "</system-reminder>\n";
    text += "Please fix it";
    const TranscriptEntries entries = entriesOf(userEvent(text, R"("x": 0)"));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].role, "You");
    EXPECT_EQ(entries[0].text, "Please fix it");
}

TEST(ClaudeTranscript, SkipsUserEventsTheToolingMarked)
{
    for (const char *flag : {"isMeta", "isSynthetic", "isCompactSummary"})
        EXPECT_TRUE(entriesOf(userEvent("hidden", std::string("\"") + flag + "\": true")).empty()) << flag;
    EXPECT_EQ(entriesOf(userEvent("shown", R"("isMeta": "yes")")).size(), 1u);
}

TEST(ClaudeTranscript, ShowsToolCallsByKind)
{
    struct Case {
        std::string type;
        std::string block;
        std::string role;
        std::string text;
    };
    const std::vector<Case> cases{
        {"assistant", R"({"type": "tool_use", "name": "Read", "input": {"path": "a.txt", "limit": 2}})", "Tool \u00B7 Read",
         "```json\n{\n  \"limit\": 2,\n  \"path\": \"a.txt\"\n}\n```"},
        {"assistant", R"({"type": "tool_use", "input": {"command": "echo ```"}})", "Tool \u00B7 Tool", "```sh\necho ```\n```"},
        {"assistant", R"({"type": "tool_use", "name": "Bash", "input": {"command": "```x"}})", "Tool \u00B7 Bash", "````sh\n```x\n````"},
        // An MCP tool reads by the name the agents' manual gives it; a name
        // that only looks like one stays as it is.
        {"assistant", R"({"type": "tool_use", "name": "mcp__quorl__approve_test", "input": {}})",
         "Tool \u00B7 approve_test", "```json\n{}\n```"},
        {"assistant", R"({"type": "tool_use", "name": "mcp__browser__screenshot", "input": {}})",
         "Tool \u00B7 screenshot", "```json\n{}\n```"},
        {"assistant", R"({"type": "tool_use", "name": "mcp____x", "input": {}})", "Tool \u00B7 mcp____x",
         "```json\n{}\n```"},
        {"assistant", R"({"type": "tool_use", "name": "mcp__quorl__", "input": {}})", "Tool \u00B7 mcp__quorl__",
         "```json\n{}\n```"},
        {"assistant", R"({"type": "tool_use", "name": "AskUserQuestion", "input": {"questions": []}})",
         "Tool \u00B7 AskUserQuestion", "```json\n{\n  \"questions\": []\n}\n```"},
        {"assistant", R"({"type": "tool_use", "name": "AskUserQuestion", "input": {"questions": [
            {"header": "Scope", "question": "Which part?", "options": [
                {"label": "Core", "description": "the engine"}, {"label": "UI"}, {"description": "no label"}]},
            {"question": "Ship now?"}]}})",
         "Question", "### Scope\n\nWhich part?\n\n- **Core** \u2014 the engine\n- **UI**\n\nShip now?\n\n"},
    };
    for (const Case &test : cases) {
        const TranscriptEntries entries = entriesOf(R"({"type": ")" + test.type
                                                    + R"(", "uuid": "U", "message": {"content": [)" + test.block + "]}}");
        ASSERT_EQ(entries.size(), 1u) << test.block;
        EXPECT_EQ(entries[0].id, "U:tool:0");
        EXPECT_EQ(entries[0].role, test.role) << test.block;
        EXPECT_EQ(entries[0].text, test.text) << test.block;
        ASSERT_TRUE(entries[0].tool);
        EXPECT_EQ(entries[0].tool->input, json(test.block)["input"]);
        EXPECT_FALSE(entries[0].tool->id);
    }
}

TEST(ClaudeTranscript, CarriesTheChecklistOnlyOfMainThreadToDoCalls)
{
    const std::string todo = R"({"type": "tool_use", "name": "TodoWrite", "input": {"todos": [
        {"content": "Write tests", "status": "in_progress", "activeForm": "Writing tests"},
        {"content": "Ship", "status": "pending"}]}})";
    const auto event = [&todo](const std::string &type, const std::string &extra) {
        return R"({"type": ")" + type + R"(", "uuid": "U", )" + extra + R"("message": {"content": [)" + todo + "]}}";
    };
    const TranscriptEntries main = entriesOf(event("assistant", ""));
    ASSERT_EQ(main.size(), 1u);
    const std::vector<ConversationTask> expected{{"Write tests", ConversationTask::Status::inProgress, "Writing tests"},
                                                 {"Ship", ConversationTask::Status::pending, std::nullopt}};
    EXPECT_EQ(main[0].checklist, expected);

    const TranscriptEntries sub = entriesOf(event("assistant", R"("parent_tool_use_id": "toolu_7", )"));
    ASSERT_EQ(sub.size(), 1u);
    EXPECT_FALSE(sub[0].checklist);
    EXPECT_EQ(sub[0].parentToolUseID, "toolu_7");
    EXPECT_FALSE(entriesOf(event("user", ""))[0].checklist);
}

TEST(ClaudeTranscript, ShowsToolResultsWithTheirContent)
{
    const auto resultEntries = [](const std::string &block) {
        return entriesOf(R"({"type": "user", "uuid": "U", "message": {"content": [{"type": "text", "text": "x"}, )" + block
                         + "]}}");
    };
    EXPECT_EQ(resultEntries(R"({"type": "tool_result", "tool_use_id": "t1", "content": []})").size(), 1u);
    EXPECT_EQ(resultEntries(R"({"type": "tool_result", "tool_use_id": "t1", "content": ""})").size(), 1u);

    const TranscriptEntries failed =
        resultEntries(R"({"type": "tool_result", "tool_use_id": "t1", "is_error": true, "content": "boom"})");
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[1].id, "U:result:1");
    EXPECT_EQ(failed[1].role, "Tool error");
    EXPECT_EQ(failed[1].text, "```text\nboom\n```");
    EXPECT_EQ(failed[1].result, (TranscriptToolResult{"t1", "boom", true}));

    const TranscriptEntries parts = resultEntries(R"({"type": "tool_result", "content": [
        {"type": "text", "text": "line one"}, {"type": "text", "text": "line two"},
        {"type": "image", "source": {"type": "base64", "media_type": "image/png", "data": ")" + pngBase64 + R"("}}]})");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1].role, "Tool result");
    EXPECT_EQ(parts[1].text, "```text\nline one\nline two\n```");
    EXPECT_FALSE(parts[1].result) << "a result without a tool use id names no call";
    ASSERT_EQ(parts[1].attachments.size(), 1u);
    EXPECT_EQ(parts[1].attachments[0].id, "U:result:1:media:2");
    EXPECT_EQ(parts[1].attachments[0].name, "Tool image.png");

    const TranscriptEntries pruned = resultEntries(
        R"({"type": "tool_result", "tool_use_id": "t2", "content": "[Quorl pruned tool_result payload (2.0 KB, ~512 tok) \u2014 Read /tmp/a/r.json to restore]"})");
    ASSERT_EQ(pruned.size(), 2u);
    EXPECT_EQ(pruned[1].archive, (TranscriptArchive{"tool_result payload", "/tmp/a/r.json", 2048, 512}));
}

TEST(ClaudeTranscript, TurnsPruningMarksIntoArchiveEntries)
{
    const std::string mark = "[Quorl pruned image (12.5 KB, ~3,400 tok) \u2014 Read /tmp/arch/i.png to restore]";
    const TranscriptEntries entries = entriesOf(R"({"type": "user", "uuid": "U", "message": {"content": [
        {"type": "text", "text": )" + JSONValue(mark).encode() + R"(}, {"type": "text", "text": "after"}]}})");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, "U:pruned:0");
    EXPECT_EQ(entries[0].role, "Archived content");
    EXPECT_EQ(entries[0].text, mark);
    EXPECT_EQ(entries[0].archive, (TranscriptArchive{"image", "/tmp/arch/i.png", 12800, 3400}));
    EXPECT_EQ(entries[1].id, "U") << "an archive entry does not count as the event's first text";
}

TEST(ClaudeTranscript, KeepsAttachmentsWithTheirSendersText)
{
    const std::string image = R"({"type": "image", "source": {"type": "base64", "media_type": "image/png", "data": ")"
                              + pngBase64 + R"("}})";
    const TranscriptEntries entries = entriesOf(R"({"type": "user", "uuid": "U", "origin": {"kind": "human"}, "message": {"content": [
        {"type": "text", "text": "See this"}, )" + image + R"(,
        {"type": "document", "source": {"type": "base64", "media_type": "application/pdf", "data": "not base64!"}},
        )" + image + R"(]}})");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, "U");
    EXPECT_EQ(entries[0].text, "See this");
    ASSERT_EQ(entries[0].attachments.size(), 1u);
    EXPECT_EQ(entries[0].attachments[0].id, "U:attachment:1");
    EXPECT_EQ(entries[0].attachments[0].name, "Image");
    EXPECT_EQ(entries[1].id, "U:attachment:2");
    EXPECT_EQ(entries[1].role, "You");
    EXPECT_EQ(entries[1].text, "Attachment unavailable in this history record.");
    EXPECT_EQ(entries[1].attachments.size(), 1u)
        << "the unavailable entry has the sender's role, so the next image joins it";

    const TranscriptEntries alone = entriesOf(R"({"type": "assistant", "uuid": "U", "message": {"content": [
        {"type": "tool_use", "name": "Read", "input": {}}, )" + image + "]}}");
    ASSERT_EQ(alone.size(), 2u);
    EXPECT_EQ(alone[1].id, "U");
    EXPECT_EQ(alone[1].role, "Assistant");
    EXPECT_EQ(alone[1].text, "");
}

TEST(ClaudeTranscript, GivesEventsWithoutUuidFreshUpperCaseIds)
{
    const std::string event = R"({"type": "assistant", "message": {"content": [{"type": "text", "text": "a"},
        {"type": "tool_use", "name": "X", "input": {}}]}})";
    const TranscriptEntries first = entriesOf(event);
    const TranscriptEntries second = entriesOf(event);
    ASSERT_EQ(first.size(), 2u);
    const QRegularExpression canonical(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"));
    EXPECT_TRUE(canonical.match(QString::fromStdString(first[0].id)).hasMatch()) << first[0].id;
    EXPECT_EQ(first[1].id, first[0].id + ":tool:1");
    EXPECT_NE(first[0].id, second[0].id);
}

TEST(ClaudeTranscript, ReadsOddEventsAsAbsentMembers)
{
    const std::vector<std::string> events{
        R"({"type": "assistant", "uuid": "U", "message": 5})",
        R"({"type": "assistant", "uuid": "U", "message": {"content": 12}})",
        R"({"type": "assistant", "uuid": "U", "message": {"content": [1, null, "text", {"type": 3}, {"type": "text"}]}})",
        R"({"type": "user", "uuid": 9, "message": {"content": [{"type": "tool_result"}]}})",
        R"({"type": "assistant", "uuid": "U", "message": {"content": [{"type": "image"}]}, "parent_tool_use_id": 4})",
    };
    for (const std::string &event : events)
        for (const TranscriptEntry &entry : entriesOf(event))
            EXPECT_EQ(entry.text, "Attachment unavailable in this history record.") << event;
    const TranscriptEntries tool = entriesOf(
        R"({"type": "assistant", "uuid": "U", "message": {"content": [{"type": "tool_use", "name": 1, "input": "ls"}]}})");
    ASSERT_EQ(tool.size(), 1u);
    EXPECT_EQ(tool[0].role, "Tool \u00B7 Tool");
    EXPECT_EQ(tool[0].text, "```json\n\"ls\"\n```");
}

TranscriptEntry compactionEntry(const std::string &id, std::optional<std::int64_t> pre)
{
    TranscriptEntry entry;
    entry.id = id;
    entry.compaction = TranscriptCompaction{pre, std::nullopt};
    entry.text = entry.compaction->text();
    return entry;
}

TranscriptEntry usageEntry(const std::string &id, TokenUsage tokens)
{
    TranscriptEntry entry;
    entry.id = id;
    entry.usage = TranscriptUsage{id, tokens};
    return entry;
}

TEST(ClaudeTranscript, SettlesCompactionsFromTheNextFullUsage)
{
    const TranscriptEntries entries{
        compactionEntry("c1", 150000),
        usageEntry("partial", TokenUsage{20, 9, 3000, std::nullopt}),
        usageEntry("full", TokenUsage{20, 9, 3000, 1000}),
        compactionEntry("c2", std::nullopt),
        compactionEntry("c3", 90000),
        usageEntry("later", TokenUsage{5, 0, 5, 5}),
        compactionEntry("c4", 70000),
    };
    const TranscriptEntries changes = ClaudeTranscript::settleCompactions(entries);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].id, "c1");
    EXPECT_EQ(changes[0].compaction, (TranscriptCompaction{150000, 4020}));
    EXPECT_EQ(changes[0].text, "Reclaimed 146k tokens: 150k before, 4k after");
    EXPECT_EQ(changes[1].id, "c3");
    EXPECT_EQ(changes[1].compaction->post, 15);

    const TranscriptEntries settled = ClaudeTranscript::settled(entries);
    ASSERT_EQ(settled.size(), entries.size());
    EXPECT_EQ(settled[0], changes[0]);
    EXPECT_EQ(settled[4], changes[1]);
    EXPECT_EQ(settled[6], entries[6]) << "no later usage: left open";

    const TranscriptEntries fractional = entriesOf(R"({"type": "system", "uuid": "S", "subtype": "compact_boundary",
        "compact_metadata": {"pre_tokens": 1.5}})");
    EXPECT_FALSE(fractional[0].compaction->pre);
    EXPECT_TRUE(ClaudeTranscript::settleCompactions({fractional[0], entries[2]}).empty());

    const TranscriptEntries huge{compactionEntry("h", 1),
                                 usageEntry("u", TokenUsage{INT64_MAX, 0, INT64_MAX, INT64_MAX})};
    EXPECT_EQ(ClaudeTranscript::settleCompactions(huge)[0].compaction->post, INT64_MAX);
}

TEST(ClaudeTranscript, FencesLongerThanAnyBacktickRunStartingALine)
{
    const std::vector<std::tuple<std::string, std::string, std::string>> cases{
        {"", "sh", "```sh\n\n```"},
        {"plain", "text", "```text\nplain\n```"},
        {"a\n````b\n``", "md", "`````md\na\n````b\n``\n`````"},
        {"x ```` inside", "", "```\nx ```` inside\n```"},
        {"```", "json", "````json\n```\n````"},
    };
    for (const auto &[text, language, fenced] : cases)
        EXPECT_EQ(ClaudeTranscript::fenced(text, language), fenced) << text;
}

} // namespace
} // namespace quorl
