#include "bench_scale.h"
#include "app/conversations/conversation_listing.h"
#include "app/conversations/conversation_navigation.h"
#include "app/conversations/conversation_runtime.h"
#include "bench_words.h"
#include "core/time/clock.h"
#include "resident_memory.h"

#include <QCoreApplication>
#include <QTimeZone>

#include <random>

#include <benchmark/benchmark.h>

namespace {

using namespace quorl;
using namespace std::chrono_literals;

const int conversationCount = bench::scaled(2'000);

// Two thousand conversations of a few projects over two years, some
// pinned, some at work, some waiting on the person.
RuntimeList conversations(Clock &clock)
{
    std::mt19937 random(17);
    RuntimeList list;
    const Date now = clock.now();
    for (int index = 0; index < conversationCount; ++index) {
        const Provider provider = index % 3 == 0 ? Provider::codex : Provider::claude;
        Conversation record = Conversation::create(provider, "/home/ann/projects/shop-" + std::to_string(index % 4),
                                                   now - std::chrono::minutes(random() % (2 * 365 * 24 * 60)));
        record.title = bench::words(random, 6);
        if (index % 50 == 0)
            record.pinned = true;
        auto runtime = std::make_shared<ConversationRuntime>(record, clock);
        if (index % 7 == 0)
            runtime->setModel("gpt-5-codex");
        if (index % 11 == 0)
            runtime->setTurnID("turn");
        if (index % 13 == 0)
            runtime->setNeedsAttention(true);
        list.push_back(std::move(runtime));
    }
    return list;
}

// One keystroke in the search field: the whole list filtered and grouped
// again, as the sidebar does on every change.
void BM_KeystrokeOverTwoThousandConversations(benchmark::State &state)
{
    const RuntimeList list = conversations(SystemClock::shared());
    ConversationNavigationState navigation;
    navigation.setAllProjects(true);
    const QTimeZone zone("Europe/London");
    const char *queries[] = {"s", "sh", "sho", "shop", "shop-2", "a"};
    std::size_t next = 0;
    for (auto _ : state) {
        navigation.setQuery(queries[next++ % std::size(queries)]);
        const ConversationListing listing =
            ConversationListing::of(list, navigation, SystemClock::shared().now(), zone);
        benchmark::DoNotOptimize(listing.groups.size());
    }
    state.SetLabel(std::to_string(conversationCount) + " conversations");
}
BENCHMARK(BM_KeystrokeOverTwoThousandConversations)->Unit(benchmark::kMillisecond);

void BM_ActivityFilterOverTwoThousandConversations(benchmark::State &state)
{
    const RuntimeList list = conversations(SystemClock::shared());
    ConversationNavigationState navigation;
    navigation.setAllProjects(true);
    const QTimeZone zone("Europe/London");
    const ConversationListFilter filters[] = {ConversationListFilter::all, ConversationListFilter::working,
                                              ConversationListFilter::attention};
    std::size_t next = 0;
    for (auto _ : state) {
        navigation.setFilter(filters[next++ % std::size(filters)]);
        const ConversationListing listing =
            ConversationListing::of(list, navigation, SystemClock::shared().now(), zone);
        benchmark::DoNotOptimize(listing.groups.size());
    }
}
BENCHMARK(BM_ActivityFilterOverTwoThousandConversations)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    quorl::bench::runBenchmarks();
    benchmark::Shutdown();
    return 0;
}
