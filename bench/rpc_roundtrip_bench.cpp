#include "core/rpc/rpc_process.h"
#include "core/time/clock.h"
#include "resident_memory.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>

#include <csignal>

#include <benchmark/benchmark.h>

namespace {

// Request/response round trips against the fake agent's echo, one request
// at a time: the latency of the whole path (encode, writer thread, pipe,
// child, pipe, main-thread read, framing, decoding, routing, resumption).
void roundTrip(benchmark::State &state)
{
    quorl::RPCProcess connection(quorl::SystemClock::shared());
    connection.start("/usr/bin/python3", {QUORL_FAKES_DIR "/fake_agent.py"}, {});
    const quorl::JSONValue params = quorl::JSONValue::makeObject({{"text", std::string(state.range(0), 'p')}});
    for (auto _ : state) {
        quorl::JSONValue result = QCoro::waitFor(connection.request("echo", params));
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
    connection.close();
}
BENCHMARK(roundTrip)->Arg(16)->Arg(4096)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Many requests in flight at once, as when a conversation streams while
// tool calls are answered.
void pipelined(benchmark::State &state)
{
    quorl::RPCProcess connection(quorl::SystemClock::shared());
    connection.start("/usr/bin/python3", {QUORL_FAKES_DIR "/fake_agent.py"}, {});
    const quorl::JSONValue params = quorl::JSONValue::makeObject({{"text", "p"}});
    const auto batch = static_cast<std::size_t>(state.range(0));
    for (auto _ : state) {
        std::vector<QCoro::Task<quorl::JSONValue>> requests;
        for (std::size_t index = 0; index < batch; ++index)
            requests.push_back(connection.request("echo", params));
        for (auto &request : requests)
            benchmark::DoNotOptimize(QCoro::waitFor(std::move(request)));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(batch));
    connection.close();
}
BENCHMARK(pipelined)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    quorl::bench::runBenchmarks();
    benchmark::Shutdown();
    return 0;
}
