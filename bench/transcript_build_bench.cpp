#include "bench_scale.h"
#include "bench_words.h"
#include "conversations/transcript/claude_transcript.h"
#include "conversations/transcript/codex_transcript.h"
#include "core/json/json_value.h"
#include "resident_memory.h"

#include <QByteArray>

#include <filesystem>
#include <random>

#include <benchmark/benchmark.h>

namespace {

using quorl::JSONValue;

const int historyItems = quorl::bench::scaled(5'000);

std::string pngBase64()
{
    return QByteArray("\x89PNG\r\n\x1a\n" + QByteArray(24 * 1024, 'p')).toBase64().toStdString();
}

using quorl::bench::words;

// A saved Claude session: the person's messages (some with hook blocks or
// images), assistant replies with text, tool calls and usage, tool results
// and now and then a compaction boundary.
const std::vector<JSONValue> &claudeHistory()
{
    static const std::vector<JSONValue> events = [] {
        std::mt19937 random(11);
        const std::string image = pngBase64();
        std::vector<JSONValue> history;
        for (int index = 0; index < historyItems; ++index) {
            const std::string uuid = std::string("E").append(std::to_string(index));
            std::string text;
            switch (index % 5) {
            case 0:
                text = R"({"type": "user", "uuid": ")" + uuid + R"(", "origin": {"kind": "human"}, "message": {"content": [
                    {"type": "text", "text": "<system-reminder>be brief</system-reminder>\n)" + words(random, 40) + R"("})"
                       + (index % 25 == 0 ? R"(, {"type": "image", "source": {"type": "base64", "media_type": "image/png", "data": ")"
                                                + image + R"("}})"
                                          : "")
                       + "]}}";
                break;
            case 1:
            case 3:
                text = R"({"type": "assistant", "uuid": ")" + uuid + R"(", "message": {"id": "m)" + uuid
                       + R"(", "model": "claude", "usage": {"input_tokens": 12, "output_tokens": 300,
                    "cache_read_input_tokens": 40000, "cache_creation_input_tokens": 900}, "content": [
                    {"type": "text", "text": ")" + words(random, 120) + R"("}, {"type": "text", "text": "Next."},
                    {"type": "tool_use", "id": "t)" + uuid + R"(", "name": "Bash", "input": {"command": "ls -la src"}},
                    {"type": "tool_use", "id": "u)" + uuid + R"(", "name": "TodoWrite", "input": {"todos": [
                        {"content": "Read", "status": "completed"}, {"content": "Write", "status": "in_progress",
                         "activeForm": "Writing"}]}}]}})";
                break;
            case 2:
                text = R"({"type": "user", "uuid": ")" + uuid + R"(", "message": {"content": [
                    {"type": "tool_result", "tool_use_id": "t", "content": [{"type": "text", "text": ")"
                       + words(random, 400) + R"("}]}]}})";
                break;
            default:
                text = index % 100 == 4
                           ? R"({"type": "system", "uuid": ")" + uuid
                                 + R"(", "subtype": "compact_boundary", "compact_metadata": {"pre_tokens": 160000}})"
                           : R"({"type": "user", "uuid": ")" + uuid + R"(", "message": {"content": ")"
                                 + R"(<quorl-agent-message from=\"dev\" kind=\"message\" title=\"Developer\">)"
                                 + words(random, 30) + R"(</quorl-agent-message>"}})";
            }
            history.push_back(JSONValue::decode(text));
        }
        return history;
    }();
    return events;
}

const std::vector<JSONValue> &codexHistory()
{
    static const std::vector<JSONValue> items = [] {
        std::mt19937 random(13);
        const std::string image = pngBase64();
        std::vector<JSONValue> history;
        for (int index = 0; index < historyItems; ++index) {
            const std::string id = "\"i" + std::to_string(index) + "\"";
            std::string text;
            switch (index % 6) {
            case 0:
                text = R"({"type": "userMessage", "id": )" + id + R"(, "content": [{"type": "text", "text": ")"
                       + words(random, 40) + R"("})"
                       + (index % 30 == 0 ? R"(, {"type": "image", "url": "data:image/png;base64,)" + image + R"("})" : "")
                       + "]}";
                break;
            case 1:
                text = R"({"type": "agentMessage", "id": )" + id + R"(, "text": ")" + words(random, 150) + R"("})";
                break;
            case 2:
                text = R"({"type": "commandExecution", "id": )" + id + R"(, "status": "completed", "command": "make",
                          "aggregatedOutput": ")" + words(random, 300) + R"("})";
                break;
            case 3:
                text = R"({"type": "fileChange", "id": )" + id + R"(, "status": "completed", "changes": [
                          {"path": "src/a.cpp", "kind": "update", "diff": ")" + words(random, 100) + R"("}]})";
                break;
            case 4:
                text = R"({"type": "mcpToolCall", "id": )" + id + R"(, "server": "docs", "tool": "search",
                          "arguments": {"q": "x"}, "result": {"content": [{"type": "text", "text": ")"
                       + words(random, 200) + R"("}]}})";
                break;
            default:
                text = R"({"type": "reasoning", "id": )" + id + R"(, "summary": [")" + words(random, 60) + R"("]})";
            }
            history.push_back(JSONValue::decode(text));
        }
        return history;
    }();
    return items;
}

void claudeHistoryBuild(benchmark::State &state)
{
    const std::vector<JSONValue> &events = claudeHistory();
    for (auto _ : state) {
        quorl::TranscriptEntries entries;
        for (const JSONValue &event : events) {
            quorl::TranscriptEntries made = quorl::ClaudeTranscript::entries(event);
            entries.insert(entries.end(), std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
        }
        entries = quorl::ClaudeTranscript::settled(std::move(entries));
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * historyItems);
}
BENCHMARK(claudeHistoryBuild)->Unit(benchmark::kMillisecond);

void codexHistoryBuild(benchmark::State &state)
{
    const std::vector<JSONValue> &items = codexHistory();
    const std::filesystem::path attachments = std::filesystem::temp_directory_path() / "quorl-bench-attachments";
    for (auto _ : state) {
        quorl::TranscriptEntries entries;
        for (const JSONValue &item : items)
            if (auto made = quorl::CodexTranscript::entry(item, attachments))
                entries.push_back(std::move(*made));
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * historyItems);
}
BENCHMARK(codexHistoryBuild)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return quorl::bench::runBenchmarksMain(argc, argv);
}
