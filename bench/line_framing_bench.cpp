#include "core/json/json_line_decoder.h"
#include "resident_memory.h"

#include <random>

#include <benchmark/benchmark.h>

namespace {

// 256 MiB of mixed traffic: mostly small protocol messages with some large
// tool outputs, cut into 64 KiB chunks as a pipe delivers them.
const std::string &mixedStream()
{
    static const std::string stream = [] {
        std::string text;
        text.reserve(256u << 20);
        std::mt19937 random(7);
        while (text.size() < (256u << 20)) {
            if (random() % 50 == 0)
                text += "{\"method\":\"item\",\"output\":\"" + std::string(1 + random() % (4u << 20), 'o') + "\"}\n";
            else
                text += "{\"jsonrpc\":\"2.0\",\"method\":\"delta\",\"params\":{\"text\":\"" + std::string(random() % 200, 't') + "\"}}\n";
        }
        return text;
    }();
    return stream;
}

constexpr std::size_t chunkSize = 64 * 1024;

void framingOnly(benchmark::State &state)
{
    const std::string &stream = mixedStream();
    for (auto _ : state) {
        quorl::LineFramer framer;
        std::size_t lines = 0;
        for (std::size_t at = 0; at < stream.size(); at += chunkSize)
            lines += framer.append(std::string_view(stream).substr(at, chunkSize)).size();
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * stream.size()));
}
BENCHMARK(framingOnly)->Unit(benchmark::kMillisecond);

void framingAndDecoding(benchmark::State &state)
{
    const std::string &stream = mixedStream();
    for (auto _ : state) {
        quorl::JSONLineDecoder decoder;
        std::size_t values = 0;
        for (std::size_t at = 0; at < stream.size(); at += chunkSize)
            values += decoder.append(std::string_view(stream).substr(at, chunkSize)).size();
        benchmark::DoNotOptimize(values);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations() * stream.size()));
}
BENCHMARK(framingAndDecoding)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return quorl::bench::runBenchmarksMain(argc, argv);
}
