#include "bench_scale.h"
#include "bench_words.h"
#include "conversations/transcript/transcript_entry.h"
#include "conversations/transcript/transcript_image.h"
#include "conversations/transcript/transcript_renderer.h"
#include "core/json/json_value.h"
#include "resident_memory.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QTextDocument>

#include <random>

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;

const int entryCount = bench::scaled(5'000);

using quorl::bench::words;

QByteArray png()
{
    QImage image(640, 400, QImage::Format_RGB32);
    image.fill(QColor(90, 140, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A conversation of every kind of entry in turn: the person's messages
// (some with a picture), agent replies in rich markdown, folded and open
// tool calls, answered questions, interruptions and notices.
const TranscriptEntries &entries()
{
    static const TranscriptEntries made = [] {
        std::mt19937 random(7);
        const QByteArray picture = png();
        TranscriptEntries list;
        for (int index = 0; index < entryCount; ++index) {
            TranscriptEntry entry;
            entry.id = "e" + std::to_string(index);
            switch (index % 8) {
            case 0:
                entry.role = "You";
                entry.text = words(random, 30);
                if (index % 40 == 0)
                    entry.attachments.push_back({"p", "shot.png", "image/png", picture, std::nullopt});
                break;
            case 1:
            case 5:
                entry.role = "Assistant";
                entry.text = "## " + words(random, 4) + "\n\n" + words(random, 60) + " **" + words(random, 3)
                             + "** and `code`.\n\n- " + words(random, 8) + "\n- [x] " + words(random, 6)
                             + "\n\n| a | b |\n|---|---|\n| " + words(random, 2) + " | " + words(random, 2)
                             + " |\n\n```json\n{\"key\": 42, \"name\": \"" + words(random, 2) + "\"}\n```\n";
                break;
            case 2:
            case 3:
                entry.role = "Tool";
                entry.text = words(random, 20);
                entry.tool = TranscriptTool{"Bash", JSONValue::makeObject({{"command", "npm test -- " + words(random, 2)}}),
                                            {}, entry.id};
                break;
            case 4:
                entry.role = "Assistant";
                entry.tool = TranscriptTool{"AskUserQuestion", JSONValue::decode(R"json({"questions": [
                    {"question": "Which?", "options": [{"label": "A (Recommended)"}, {"label": "B"}]}]})json"),
                                            {}, entry.id};
                entry.result = TranscriptToolResult{entry.id, R"("Which?"="B")", false};
                break;
            case 6:
                entry.role = index % 16 == 6 ? "Interrupted" : "Context compacted";
                entry.text = words(random, 12);
                break;
            default:
                entry.role = "Agent";
                entry.text = "> " + words(random, 25) + "\n\n![chart](chart.png)";
            }
            list.push_back(std::move(entry));
        }
        return list;
    }();
    return made;
}

void transcriptRender(benchmark::State &state)
{
    const TranscriptRenderer renderer(QStringLiteral("Claude"),
                                      [](const std::string &) { return TranscriptImage::loading(); }, false);
    const auto count = std::size_t(state.range(0));
    for (auto _ : state) {
        QTextDocument document;
        {
            // As the transcript view renders a pass: in one edit.
            const TranscriptRenderer::Edit edit(document);
            for (std::size_t index = 0; index < count; ++index)
                renderer.render(document, entries()[index], index % 3 == 0);
        }
        benchmark::DoNotOptimize(document.characterCount());
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(count));
}
BENCHMARK(transcriptRender)->Arg(bench::scaled(500))->Arg(entryCount)->Unit(benchmark::kMillisecond);

} // namespace

// Fonts and text layout need a GUI application object.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    quorl::bench::runBenchmarks();
    benchmark::Shutdown();
    return 0;
}
