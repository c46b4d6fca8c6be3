#include "conversations/transcript/codex_transcript.h"
#include "core/json/json_value.h"
#include "support/json_value_printer.h"

#include <QLocale>
#include <QTemporaryDir>

#include <fstream>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

const std::string pngBase64 = "iVBORw0KGgo=";

class CodexTranscriptTest : public ::testing::Test {
protected:
    std::optional<TranscriptEntry> entry(const std::string &item) const
    {
        return CodexTranscript::entry(JSONValue::decode(item), attachments);
    }

    void write(const fs::path &file, const std::string &bytes) const
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

    QTemporaryDir folder;
    fs::path root{folder.path().toStdString()};
    fs::path attachments{root / "Attachments"};
};

TEST_F(CodexTranscriptTest, WordsTextItemsByType)
{
    struct Case {
        std::string item;
        std::string role;
        std::string text;
    };
    const std::vector<Case> cases{
        {R"({"type": "agentMessage", "id": "i", "text": "Done."})", "Assistant", "Done."},
        {R"({"type": "agentMessage", "id": "i", "text": "Pick one.", "questions": [
             {"title": "Which?", "options": ["A", 3, "B"]}, {"title": ""}, {"title": "Why?"}]})",
         "Assistant", "Pick one.\n\n### Which?\n\n- A\n- B\n\n### Why?\n\n*Reply in the message box when ready.*"},
        {R"({"type": "agentMessage", "id": "i", "text": "Only text", "questions": [{"options": ["A"]}]})", "Assistant",
         "Only text"},
        {R"({"type": "agentMessage", "id": "i"})", "Assistant", ""},
        {R"({"type": "plan", "id": "i", "text": "1. Read"})", "Plan", "1. Read"},
        {R"({"type": "reasoning", "id": "i", "summary": ["First", 2, "Second"]})", "Thinking summary", "First\n\nSecond"},
        {R"({"type": "hookPrompt", "id": "i", "fragments": [{"text": "a"}, {}, {"text": "b"}]})", "Hook context", "a\n\nb"},
        {R"({"type": "contextCompaction", "id": "i"})", "Context compacted",
         "The provider compacted earlier context. Visible history is not a list of everything still in the model\u2019s "
         "active context."},
        {R"({"type": "subAgentActivity", "id": "i", "agentPath": "root/helper", "kind": "spawned"})", "Agent activity",
         "root/helper \u00B7 spawned"},
        {R"({"type": "subAgentActivity", "id": "i", "kind": "spawned"})", "Agent activity", "spawned"},
        {R"({"type": "enteredReviewMode", "id": "i", "review": "current changes"})", "Review started", "current changes"},
        {R"({"type": "exitedReviewMode", "id": "i"})", "Review finished", ""},
    };
    for (const Case &test : cases) {
        const auto made = entry(test.item);
        ASSERT_TRUE(made) << test.item;
        EXPECT_EQ(made->id, "i");
        EXPECT_EQ(made->role, test.role) << test.item;
        EXPECT_EQ(made->text, test.text) << test.item;
        EXPECT_FALSE(made->tool);
        EXPECT_FALSE(made->compaction);
    }
}

TEST_F(CodexTranscriptTest, GivesNoEntryForItemsWithNothingToShow)
{
    for (const char *item : {R"({"type": "reasoning", "id": "i", "summary": []})",
                             R"({"type": "reasoning", "id": "i", "summary": "text"})",
                             R"({"type": "hookPrompt", "id": "i", "fragments": [{"text": 1}]})",
                             R"({"type": "agentMessage", "text": "no id"})", R"({"type": 4, "id": "i"})",
                             R"({"id": "i", "text": "no type"})", R"({"type": "telepathy", "id": "i"})", R"("item")"})
        EXPECT_FALSE(entry(item)) << item;
}

TEST_F(CodexTranscriptTest, NamesUserMessagesBySenderAndClientID)
{
    struct Case {
        std::string members;
        std::string id;
        std::string role;
    };
    const std::vector<Case> cases{
        {R"("clientId": "C1")", "C1", "You"},
        {R"("clientId": 7, "origin": {"kind": "human"})", "i", "You"},
        {R"("isSynthetic": true)", "i", "Provider context"},
        {R"("origin": {"kind": "human"}, "isSynthetic": true)", "i", "Provider context"},
        {R"("origin": {"kind": "peer", "name": "Planner"})", "i", "Agent \u00B7 Planner"},
        {R"("origin": {"kind": "peer"})", "i", "Agent \u00B7 Message"},
        {R"("origin": {"kind": "system"})", "i", "Provider context"},
    };
    for (const Case &test : cases) {
        const auto made = entry(R"({"type": "userMessage", "id": "i", "content": "hi", )" + test.members + "}");
        ASSERT_TRUE(made) << test.members;
        EXPECT_EQ(made->id, test.id) << test.members;
        EXPECT_EQ(made->role, test.role) << test.members;
        EXPECT_EQ(made->text, "hi");
    }
}

TEST_F(CodexTranscriptTest, ReadsUserContentAndItsImages)
{
    const auto made = entry(R"({"type": "userMessage", "id": "i", "content": [
        {"type": "text", "text": "Look"}, {"type": "image", "url": "data:image/png;base64,)" + pngBase64 + R"("},
        {"type": "mention", "name": "x"},
        {"type": "tool_use", "name": "Read", "input": {"a": 1}},
        {"type": "tool_result", "content": [{"type": "text", "text": "inner"}]}]})");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->text, "Look\n\n**Read**\n```json\n{\n  \"a\": 1\n}\n```\n\ninner");
    ASSERT_EQ(made->attachments.size(), 1u);
    EXPECT_EQ(made->attachments[0].id, "i:image:1");
    EXPECT_EQ(made->attachments[0].mediaType, "image/png");
    EXPECT_EQ(made->attachments[0].name, "Image");
    EXPECT_EQ(made->attachments[0].data, QByteArray::fromBase64(QByteArray::fromStdString(pngBase64)));

    const std::string stored = "0F2C7E1A-3B4D-4E5F-8A9B-0C1D2E3F4A5B-shot.png";
    write(attachments / stored, "png bytes");
    write(root / "outside.png", "secret");
    fs::create_symlink(root / "outside.png", attachments / "link.png");
    const auto local = entry(R"({"type": "userMessage", "id": "i", "content": [
        {"type": "text", "text": "Here"}, {"type": "localImage", "path": )"
                             + JSONValue((attachments / stored).string()).encode() + R"(}]})");
    ASSERT_TRUE(local);
    EXPECT_EQ(local->text, "Here");
    ASSERT_EQ(local->attachments.size(), 1u);
    EXPECT_EQ(local->attachments[0].id, stored);
    EXPECT_EQ(local->attachments[0].name, "shot.png");
    EXPECT_EQ(local->attachments[0].data, QByteArray("png bytes"));

    const std::string note = "\n\nAn image is referenced by this message but is unavailable in preview storage.";
    for (const fs::path &path : {root / "outside.png", attachments / "link.png", attachments / "missing.png"}) {
        const auto refused = entry(R"({"type": "userMessage", "id": "i", "content": [
            {"type": "text", "text": "Here"}, {"type": "localImage", "path": )" + JSONValue(path.string()).encode() + R"(}]})");
        ASSERT_TRUE(refused);
        EXPECT_TRUE(refused->attachments.empty()) << path;
        EXPECT_EQ(refused->text, "Here" + note) << path;
    }
    const auto badURL = entry(R"({"type": "userMessage", "id": "i", "content": [
        {"type": "image", "url": "data:image/png,abc"}, {"type": "image", "url": "https://x.test/a.png"}]})");
    ASSERT_TRUE(badURL);
    EXPECT_EQ(badURL->text, note);
}

TEST_F(CodexTranscriptTest, ShowsCommandsFilesAndWaits)
{
    const auto failed = entry(R"({"type": "commandExecution", "id": "i", "status": "failed", "command": "make",
                                  "aggregatedOutput": "error: 1"})");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->role, "Tool error \u00B7 Command");
    EXPECT_EQ(failed->text, "```sh\nmake\nerror: 1\n```");
    EXPECT_EQ(failed->tool->name, "Command");
    EXPECT_EQ(failed->tool->input["command"].string(), "make");
    EXPECT_EQ(entry(R"({"type": "commandExecution", "id": "i", "status": "completed"})")->role, "Command");

    const auto files = entry(R"({"type": "fileChange", "id": "i", "status": "completed",
        "changes": [{"path": "a.cpp", "kind": "update"}, {"kind": "add"}, {"path": "b.h"}]})");
    ASSERT_TRUE(files);
    EXPECT_EQ(files->role, "File changes");
    EXPECT_EQ(files->tool->changedPaths, (std::vector<std::string>{"a.cpp", "b.h"}));
    EXPECT_EQ(files->text.substr(0, 8), "```json\n");
    EXPECT_EQ(entry(R"({"type": "fileChange", "id": "i", "status": "failed"})")->role, "Tool error \u00B7 File changes");

    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const auto german = entry(R"({"type": "sleep", "id": "i", "durationMs": 2500})");
    QLocale::setDefault(QLocale::c());
    const auto plain = entry(R"({"type": "sleep", "id": "i", "durationMs": 3000})");
    QLocale::setDefault(previous);
    EXPECT_EQ(german->text, "Waiting for 2,5 seconds.");
    EXPECT_EQ(plain->text, "Waiting for 3 seconds.");
    EXPECT_EQ(plain->role, "Tool \u00B7 Wait");
    EXPECT_EQ(entry(R"({"type": "sleep", "id": "i", "durationMs": 2.5})")->text, "Waiting.");
    EXPECT_EQ(entry(R"({"type": "sleep", "id": "i", "durationMs": 0})")->text, "Waiting for 0 seconds.");
    for (const char *negative : {"-2500", "-9223372036854775808"})
        EXPECT_EQ(entry(std::string(R"({"type": "sleep", "id": "i", "durationMs": )") + negative + "}")->text,
                  "Waiting.")
            << negative;
    EXPECT_EQ(entry(R"({"type": "sleep", "id": "i"})")->text, "Waiting.");
}

TEST_F(CodexTranscriptTest, ShowsToolCallsWithTheirResults)
{
    const auto mcp = entry(R"({"type": "mcpToolCall", "id": "i", "server": "docs", "status": "completed",
        "arguments": {"q": "x"}, "result": {"content": [{"type": "text", "text": "found"}], "structuredContent": {"n": 1}},
        "mcpAppResourceUri": "ui://x"})");
    ASSERT_TRUE(mcp);
    EXPECT_EQ(mcp->role, "Tool \u00B7 docs");
    EXPECT_EQ(mcp->text, "Arguments\n\n```json\n{\n  \"q\": \"x\"\n}\n```\n\nResult\n\n```text\nfound\n```\n\n"
                         "```json\n{\n  \"n\": 1\n}\n```\n\nInteractive tool view is not connected in the native preview. "
                         "Returned text and media remain available here.");
    EXPECT_EQ(mcp->tool, (TranscriptTool{"docs", JSONValue::decode(R"({"q": "x"})"), {}, std::nullopt}));

    const auto mcpError = entry(R"({"type": "mcpToolCall", "id": "i", "server": "docs", "tool": "search",
        "status": "completed", "error": {"message": "down"}})");
    EXPECT_EQ(mcpError->role, "Tool error \u00B7 docs \u00B7 search");
    EXPECT_EQ(mcpError->text, "Arguments\n\n```json\nnull\n```\n\n```json\n{\n  \"message\": \"down\"\n}\n```");

    struct Case {
        std::string members;
        std::string role;
    };
    const std::vector<Case> dynamic{
        {R"("namespace": "ns", "tool": "run", "success": false, "status": "completed")", "Tool error \u00B7 ns.run"},
        {R"("tool": "run", "status": "completed")", "Tool \u00B7 run"},
        {R"("tool": "run", "status": "failed", "success": true)", "Tool error \u00B7 run"},
        {R"("tool": "run", "success": "no")", "Tool \u00B7 run"},
    };
    for (const Case &test : dynamic)
        EXPECT_EQ(entry(R"({"type": "dynamicToolCall", "id": "i", )" + test.members + "}")->role, test.role) << test.members;
    const auto images = entry(R"({"type": "dynamicToolCall", "id": "i", "tool": "shot", "arguments": {},
        "contentItems": [{"type": "inputImage", "imageUrl": "data:image/png;base64,)" + pngBase64 + R"("}]})");
    EXPECT_EQ(images->text, "```json\n{}\n```\n\n");
    ASSERT_EQ(images->attachments.size(), 1u);
    EXPECT_EQ(images->attachments[0].id, "i:media:0");

    const auto output = entry(R"({"type": "functionCallOutput", "id": "i", "namespace": "fs", "name": "read", "output": "abc"})");
    EXPECT_EQ(output->role, "Tool result \u00B7 fs.read");
    EXPECT_EQ(output->text, "```text\nabc\n```");
    EXPECT_FALSE(output->tool);

    const auto search = entry(R"({"type": "webSearch", "id": "i", "query": "qt regex", "action": {"type": "search"}})");
    EXPECT_EQ(search->role, "Tool \u00B7 Web search");
    EXPECT_EQ(search->text, "qt regex\n\n```json\n{\n  \"type\": \"search\"\n}\n```");
    EXPECT_EQ(search->tool->input, JSONValue::decode(R"({"description": "qt regex"})"));
    EXPECT_EQ(entry(R"({"type": "webSearch", "id": "i"})")->text, "Web search");
}

TEST_F(CodexTranscriptTest, ListsAgentStatesInKeyOrder)
{
    const auto made = entry(R"({"type": "collabAgentToolCall", "id": "i", "tool": "spawn", "prompt": "Split the work",
        "agentsStates": {"zeta": {"status": "done", "message": "ok"}, "alpha": {"status": 3}}})");
    ASSERT_TRUE(made);
    EXPECT_EQ(made->role, "Tool \u00B7 Agents");
    EXPECT_EQ(made->text, "```text\nSplit the work\n\nalpha \u00B7 Unknown\n\nzeta \u00B7 done\nok\n```");
    EXPECT_EQ(made->tool, (TranscriptTool{"spawn", JSONValue::decode(R"({"description": "spawn"})"), {}, std::nullopt}));
    const auto failed = entry(R"({"type": "collabAgentToolCall", "id": "i", "status": "failed"})");
    EXPECT_EQ(failed->role, "Tool error \u00B7 Agents");
    EXPECT_EQ(failed->tool->name, "Agent activity");
}

TEST_F(CodexTranscriptTest, ShowsViewedAndGeneratedImages)
{
    const auto viewed = entry(R"({"type": "imageView", "id": "i", "path": "/tmp/a b.png"})");
    EXPECT_EQ(viewed->text, "![Viewed image](file:///tmp/a%20b.png)");
    EXPECT_EQ(viewed->tool->input, JSONValue::decode(R"({"file_path": "/tmp/a b.png"})"));
    EXPECT_EQ(entry(R"({"type": "imageView", "id": "i"})")->text, "Image path unavailable.");

    const auto generated = entry(R"({"type": "imageGeneration", "id": "i", "status": "completed",
        "revisedPrompt": "a cat", "result": ")" + pngBase64 + R"("})");
    ASSERT_TRUE(generated);
    EXPECT_EQ(generated->role, "Tool \u00B7 Image generation");
    EXPECT_EQ(generated->text, "Generation status: completed\n\n```text\na cat\n```");
    ASSERT_EQ(generated->attachments.size(), 1u);
    EXPECT_EQ(generated->attachments[0].id, "i:generated");
    EXPECT_EQ(generated->attachments[0].name, "Generated image.png");
    EXPECT_EQ(generated->tool->input, JSONValue::makeObject());

    EXPECT_EQ(entry(R"({"type": "imageGeneration", "id": "i"})")->text,
              "Generation status: Not reported\n\nNo supported image bytes or saved file are available yet.");
    EXPECT_EQ(entry(R"({"type": "imageGeneration", "id": "i", "savedPath": "/tmp/g.png"})")->text,
              "Generation status: Not reported\n\n![Generated image](file:///tmp/g.png)");
    const auto failed = entry(R"({"type": "imageGeneration", "id": "i", "status": "generating", "failure": "quota"})");
    EXPECT_EQ(failed->role, "Tool error \u00B7 Image generation");
    EXPECT_EQ(failed->text, "Generation status: generating\n\nGeneration failed. ```json\n\"quota\"\n```");
}

} // namespace
} // namespace quorl
