#include "app/conversations/conversation_runtime.h"
#include "conversations/transcript/claude_transcript.h"
#include "conversations/views/transcript/transcript_view.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "core/json/json_line_decoder.h"
#include "core/json/json_value.h"
#include "resident_memory.h"
#include "support/manual_clock.h"
#include "widget_benchmarks.h"

#include <QApplication>

#include <memory>
#include <string>

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;

constexpr std::size_t replyBytes = 50 * 1024 * 1024;
// What the agent streams at a time, and how many pieces go into one
// publication of the conversation (one every 60 ms as it streams).
constexpr std::size_t deltaBytes = 16 * 1024;
constexpr std::size_t deltasPerPublication = 64;

// One notification of the bridge about the conversation, as its line.
std::string line(const JSONValue &event)
{
    return JSONValue::makeObject({{"method", "session/event"},
                                  {"params", JSONValue::makeObject({{"conversationId", "C"}, {"event", event}})}})
               .encode()
           + "\n";
}

void runEventLoopOnce()
{
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// One conversation open in its pane, as the conversation's view shows its
// runtime.
struct OpenConversation {
    explicit OpenConversation(Clock &clock)
        : runtime(std::make_shared<ConversationRuntime>(
              Conversation::create(Provider::claude, "/tmp", Date(std::chrono::seconds(1'800'000'000))), clock))
    {
        view = std::make_unique<TranscriptView>(viewport, TranscriptLinkActions{}, clock);
        view->resize(1100, 800);
        view->show();
        options.assistantName = QStringLiteral("Claude");
    }

    void show()
    {
        view->update(runtime->sharedEntries(), runtime->entriesChangedSince(shown), options);
        shown = runtime->entriesRevision();
        runEventLoopOnce();
    }

    std::shared_ptr<ConversationRuntime> runtime;
    TranscriptViewport viewport;
    std::unique_ptr<TranscriptView> view;
    TranscriptViewOptions options;
    std::uint64_t shown = 0;
};

// A 50 MB reply streamed into an open conversation and then given whole
// by the agent's final message, read from the bridge's lines as its
// connection reads them; then the person leaves the conversation, whose
// runtime stays while its project is open. The counters are the resident memory before, after the reply and
// after leaving, in megabytes, and beside the last two the heap in use then: what is resident past the heap in
// use and the base is freed heap the allocator keeps.
void transcriptHugeReplyMemory(benchmark::State &state)
{
    for (auto _ : state) {
        testing::ManualClock clock;
        // The connection's reading of the bridge's lines lives as long as
        // the bridge, past the conversation.
        JSONLineDecoder connection;
        const double before = bench::residentMegabytes();
        auto open = std::make_unique<OpenConversation>(clock);
        const std::string delta = line(JSONValue::makeObject(
            {{"type", "stream_event"},
             {"parent_tool_use_id", nullptr},
             {"event", JSONValue::makeObject({{"type", "content_block_delta"},
                                              {"delta", JSONValue::makeObject({{"type", "text_delta"},
                                                                               {"text", std::string(deltaBytes, 'a')}})}})}}));
        for (std::size_t sent = 0, pieces = 0; sent < replyBytes; sent += deltaBytes) {
            for (const JSONValue &notice : connection.append(delta))
                open->runtime->appendStreamingText(*notice["params"]["event"]["event"]["delta"]["text"].string());
            if (++pieces % deltasPerPublication == 0) {
                clock.advance(ConversationRuntime::publicationDelay);
                open->show();
            }
        }
        {
            const std::string final = line(JSONValue::makeObject(
                {{"type", "assistant"},
                 {"uuid", "reply"},
                 {"parent_tool_use_id", nullptr},
                 {"message", JSONValue::makeObject(
                                 {{"id", "msg_reply"},
                                  {"role", "assistant"},
                                  {"content", JSONValue::makeArray({JSONValue::makeObject(
                                                  {{"type", "text"}, {"text", std::string(replyBytes, 'a')}})})}})}}));
            for (const JSONValue &notice : connection.append(final)) {
                const JSONValue &event = notice["params"]["event"];
                open->runtime->putBridgeEvent(event, ClaudeTranscript::entries(event));
            }
        }
        // The next line the bridge sends, which hands the long one out.
        connection.append(line(JSONValue::makeObject({{"type", "result"}})));
        clock.advance(ConversationRuntime::publicationDelay);
        open->show();
        for (int turn = 0; turn < 20; ++turn)
            runEventLoopOnce();
        const double afterReply = bench::residentMegabytes();
        const double afterReplyHeap = bench::heapMegabytes();
        const std::shared_ptr<ConversationRuntime> kept = open->runtime;
        open.reset();
        for (int turn = 0; turn < 5; ++turn)
            runEventLoopOnce();
        const double afterLeaving = bench::residentMegabytes();
        const double afterLeavingHeap = bench::heapMegabytes();
        benchmark::DoNotOptimize(kept->pendingEntries().size());
        state.counters["before_mb"] = before;
        state.counters["after_reply_mb"] = afterReply;
        state.counters["after_leaving_mb"] = afterLeaving;
        state.counters["after_reply_heap_mb"] = afterReplyHeap;
        state.counters["after_leaving_heap_mb"] = afterLeavingHeap;
    }
}
BENCHMARK(transcriptHugeReplyMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    quorl::WidgetBenchmarks benchmarks(argc, argv);
    if (benchmarks.refused())
        return 1;
    return benchmarks.run();
}
