#include "core/notification_hub.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/record/record_reader.h"
#include "record/types/item.h"
#include "record/project_store.h"
#include "record/sql_value.h"
#include "resident_memory.h"
#include "work_record_generator.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {


// A story named by the first 8 characters of its id, as agents give them.
void resolveStoryPrefix(benchmark::State &state, LargeProject &project)
{
    const RecordLookups lookups(project.store);
    std::size_t turn = 0;
    for (auto _ : state) {
        const QUuid &story = project.made.stories[(turn++ * 7) % project.made.stories.size()];
        auto resolving = lookups.resolveID<Item>(storedUUID(story).substr(0, 8), "merge", "story", "story",
                                                 [](const Item &item) { return item.isStory(); });
        benchmark::DoNotOptimize(QCoro::waitFor(std::move(resolving)));
    }
}

// read_record of an epic by its id prefix: the lookup and the epic's text
// with its whole plan.
void readEpic(benchmark::State &state, LargeProject &project)
{
    const RecordReader reader(project.store);
    std::size_t turn = 0;
    for (auto _ : state) {
        const QUuid &epic = project.made.epics[(turn++ * 3) % project.made.epics.size()];
        auto reading = reader.read("epic", storedUUID(epic).substr(0, 8), [] { return std::nullopt; });
        benchmark::DoNotOptimize(QCoro::waitFor(std::move(reading)).size());
    }
}

} // namespace
} // namespace quorl

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    quorl::LargeProject project;
    benchmark::RegisterBenchmark("ResolveStoryPrefix", [&project](benchmark::State &state) {
        quorl::resolveStoryPrefix(state, project);
    })->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ReadRecordEpic", [&project](benchmark::State &state) {
        quorl::readEpic(state, project);
    })->Unit(benchmark::kMillisecond);
    quorl::bench::runBenchmarks();
    benchmark::Shutdown();
    return 0;
}
