#include "bench_scale.h"
#include "bench_words.h"
#include "conversations/views/transcript/transcript_text_view.h"
#include "conversations/views/transcript/transcript_view.h"
#include "conversations/views/transcript/transcript_viewport.h"
#include "core/json/json_value.h"
#include "core/time/clock.h"
#include "widget_benchmarks.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QScrollBar>
#include <QTextDocument>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <utility>

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;

const int entryCount = bench::scaled(5'000);

using quorl::bench::words;

// A long conversation: the person's questions, markdown replies with a
// code block, and commands run between them.
TranscriptEntries conversation(int count)
{
    std::mt19937 random(11);
    TranscriptEntries list;
    for (int index = 0; index < count; ++index) {
        TranscriptEntry entry;
        entry.id = "e" + std::to_string(index);
        switch (index % 4) {
        case 0:
            entry.role = "You";
            entry.text = words(random, 24);
            break;
        case 1:
            entry.role = "Tool";
            entry.tool = TranscriptTool{"Bash", JSONValue::makeObject({{"command", "make " + words(random, 2)}}), {},
                                        entry.id};
            break;
        default:
            entry.role = "Assistant";
            entry.text = "### " + words(random, 3) + "\n\n" + words(random, 50) + " **" + words(random, 2)
                         + "**.\n\n```bash\n$ make " + words(random, 2) + "\n```\n";
        }
        list.push_back(std::move(entry));
    }
    return list;
}

// What the window's event loop does between two steps: it paints what
// changed, publishes the tail state and deletes the controls that left the
// page (processEvents alone leaves deferred deletions to the loop).
void runEventLoopOnce()
{
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A shown pane with its view; the viewport outlives the view.
struct Pane {
    TranscriptViewport viewport;
    std::unique_ptr<TranscriptView> view;
    TranscriptViewOptions input;
    // As the conversation publishes them.
    SharedTranscriptEntries entries;

    // Shown empty, and given the entries at once unless `opened` is false.
    explicit Pane(int count, bool opened = true)
    {
        view = std::make_unique<TranscriptView>(viewport, TranscriptLinkActions{}, SystemClock::shared());
        view->resize(1100, 800);
        view->show();
        input.assistantName = QStringLiteral("Claude");
        entries = sharedEntries(conversation(count));
        if (opened)
            update();
    }

    // As the conversation's host does, the view is told how many leading
    // entries are those it was given last.
    void update()
    {
        view->update(entries, unchanged, input);
        unchanged = entries.size();
        runEventLoopOnce();
    }
    std::size_t unchanged = 0;

    // The bar holds for every step, not for their mean: the longest one,
    // in milliseconds.
    void timedUpdate()
    {
        const auto start = std::chrono::steady_clock::now();
        update();
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        longest = std::max(longest, took.count());
    }
    double longest = 0;
};

// Made once for the benchmarks that share it, and gone before the
// application object.
std::unique_ptr<Pane> &longPaneHolder()
{
    static std::unique_ptr<Pane> pane;
    return pane;
}

// Turns of the event loop until the document holds still (ten turns
// without a change, or ten seconds for each time the benchmark's size is
// scaled): a long conversation fills in after it first shows, and the
// steps measured on it are not to share their turns with that filling.
void runEventLoopUntilStill(const Pane &pane)
{
    const auto start = std::chrono::steady_clock::now();
    const auto limit = std::chrono::seconds(bench::scaled(10));
    const QTextDocument &document = *pane.view->textView().document();
    for (int unchanged = 0, characters = -1; unchanged < 10 && std::chrono::steady_clock::now() - start < limit;) {
        runEventLoopOnce();
        const int now = document.characterCount();
        unchanged = now == characters ? unchanged + 1 : 0;
        characters = now;
    }
}

// The long conversation open, its text all in place.
Pane &longPane()
{
    std::unique_ptr<Pane> &pane = longPaneHolder();
    if (!pane) {
        pane = std::make_unique<Pane>(entryCount);
        runEventLoopUntilStill(*pane);
    }
    return *pane;
}

void viewFirstRender(benchmark::State &state)
{
    for (auto _ : state) {
        Pane pane(int(state.range(0)));
        benchmark::DoNotOptimize(pane.view->textView().document()->characterCount());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(viewFirstRender)->Arg(bench::scaled(500))->Arg(entryCount)->Unit(benchmark::kMillisecond)->Iterations(1);

double millisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Opening a long conversation as the person sees it: from handing the view
// its entries until the last screen stands laid out at the bottom, with the
// longest turn of the event loop until the document holds still (ten turns
// without a change, or ten seconds).
void viewLastScreenVisible(benchmark::State &state)
{
    double longest = 0;
    bool shown = true;
    for (auto _ : state) {
        Pane pane(int(state.range(0)), false);
        const TranscriptTextView &text = pane.view->textView();
        const QScrollBar &bar = *text.verticalScrollBar();
        const auto start = std::chrono::steady_clock::now();
        double visibleAfter = -1;
        int characters = -1;
        for (int turn = 0, unchanged = 0; unchanged < 10 && millisecondsSince(start) < 10'000; ++turn) {
            const auto step = std::chrono::steady_clock::now();
            if (turn == 0)
                pane.update();
            else
                runEventLoopOnce();
            longest = std::max(longest, millisecondsSince(step));
            if (visibleAfter < 0 && bar.maximum() > 0 && bar.value() == bar.maximum())
                visibleAfter = millisecondsSince(start);
            const int now = text.document()->characterCount();
            unchanged = now == characters ? unchanged + 1 : 0;
            characters = now;
        }
        shown = shown && visibleAfter >= 0;
        state.SetIterationTime((visibleAfter >= 0 ? visibleAfter : millisecondsSince(start)) / 1e3);
    }
    state.counters["longest_ms"] = longest;
    state.counters["last_screen_shown"] = shown ? 1 : 0;
}
BENCHMARK(viewLastScreenVisible)->Arg(entryCount)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void viewAppendOne(benchmark::State &state)
{
    Pane &pane = longPane();
    int added = 0;
    for (auto _ : state) {
        TranscriptEntry entry;
        entry.id = "appended" + std::to_string(added++);
        entry.role = "You";
        entry.text = "One more question about the release.";
        pane.entries.push_back(std::make_shared<const TranscriptEntry>(std::move(entry)));
        pane.timedUpdate();
    }
    state.counters["longest_ms"] = std::exchange(pane.longest, 0);
}
BENCHMARK(viewAppendOne)->Unit(benchmark::kMillisecond)->Iterations(50);

void viewGrowReply(benchmark::State &state)
{
    Pane &pane = longPane();
    TranscriptEntry reply;
    reply.id = "streaming";
    reply.role = "Assistant";
    pane.entries.push_back(std::make_shared<const TranscriptEntry>(reply));
    for (auto _ : state) {
        // Each publication of the growing reply is a new entry.
        reply.text += " and the next words of the streaming reply";
        pane.entries.back() = std::make_shared<const TranscriptEntry>(reply);
        pane.unchanged = pane.entries.size() - 1;
        pane.timedUpdate();
    }
    state.counters["longest_ms"] = std::exchange(pane.longest, 0);
}
BENCHMARK(viewGrowReply)->Unit(benchmark::kMillisecond)->Iterations(200);

void viewScrollPages(benchmark::State &state)
{
    Pane &pane = longPane();
    TranscriptTextView &text = pane.view->textView();
    QScrollBar &bar = *text.verticalScrollBar();
    int pages = 0;
    double longest = 0;
    for (auto _ : state) {
        text.asPerson([&] { bar.setValue(0); });
        runEventLoopOnce();
        while (bar.value() < bar.maximum()) {
            const auto start = std::chrono::steady_clock::now();
            text.asPerson([&] { bar.setValue(bar.value() + bar.pageStep()); });
            runEventLoopOnce();
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            longest = std::max(longest, took.count());
            ++pages;
        }
    }
    state.counters["pages"] = pages;
    state.counters["longest_ms"] = longest;
}
BENCHMARK(viewScrollPages)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    quorl::WidgetBenchmarks benchmarks(argc, argv);
    if (benchmarks.refused())
        return 1;
    const int status = benchmarks.run();
    longPaneHolder().reset();
    return status;
}
