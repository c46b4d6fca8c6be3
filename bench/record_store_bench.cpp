#include "bench_scale.h"
#include "core/notification_hub.h"
#include "record/database/migration_runner.h"
#include "record/project_store.h"
#include "record/row.h"
#include "record/database/schema.h"
#include "record/store_operations.h"
#include "resident_memory.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

namespace quorl {
namespace {

// A note-shaped record: the generic operations are the same for every type.
struct BenchNote : StoreRecord {
    std::string aboutID;
    std::string text;
    std::optional<Date> readAt;

    static const RecordSchema<BenchNote> schema;
};

const RecordSchema<BenchNote> BenchNote::schema{
    "notes",
    [](const BenchNote &note) {
        return Columns{{"about_kind", "item"},
                       {"about_id", note.aboutID},
                       {"conversation_id", SQLValue()},
                       {"text", note.text},
                       {"read_at", sqlDate(note.readAt)}};
    },
    [](const Row &row) {
        BenchNote note;
        note.aboutID = row.text("about_id");
        note.text = row.text("text");
        note.readAt = row.optionalDate("read_at");
        return row.stamped(note);
    },
    acceptEveryRecord<BenchNote>,
};

} // namespace

// The bench's own record type gets its store operations here.
QUORL_MAKE_RECORD_OPERATIONS(BenchNote);

namespace {

BenchNote sampleNote(int index)
{
    BenchNote note;
    note.aboutID = "item-" + std::to_string(index % 97);
    note.text = "A note of ordinary length, number " + std::to_string(index) + ".";
    return note;
}

struct OpenStore {
    QTemporaryDir directory;
    NotificationHub hub;
    // A project's state is written only into a project folder that is there.
    bool made = std::filesystem::create_directories(directory.filePath(QStringLiteral("project")).toStdString());
    std::shared_ptr<ProjectStore> store = ProjectStore::open(directory.filePath(QStringLiteral("project")).toStdString(),
                                                             directory.filePath(QStringLiteral("state")).toStdString(), hub);
};

void insertsThroughTheStore(benchmark::State &state)
{
    OpenStore open;
    int index = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(open.store->insert(sampleNote(index++))));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(insertsThroughTheStore)->Unit(benchmark::kMicrosecond)->UseRealTime();

void insertsInOneTransaction(benchmark::State &state)
{
    OpenStore open;
    int index = 0;
    const int batch = int(state.range(0));
    for (auto _ : state) {
        QCoro::waitFor(open.store->transaction([&index, batch](StoreSession &session) {
            for (int count = 0; count < batch; ++count)
                session.insertRow(sampleNote(index++));
        }));
    }
    state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(insertsInOneTransaction)->Arg(bench::scaled(1000))->Unit(benchmark::kMillisecond)->UseRealTime();

void fetchesThroughTheStore(benchmark::State &state)
{
    OpenStore open;
    std::vector<QUuid> ids;
    QCoro::waitFor(open.store->transaction([&ids](StoreSession &session) {
        for (int index = 0; index < bench::scaled(10'000); ++index)
            ids.push_back(session.insertRow(sampleNote(index)).id);
    }));
    std::mt19937 random(7);
    for (auto _ : state)
        benchmark::DoNotOptimize(QCoro::waitFor(open.store->fetch<BenchNote>(ids[random() % ids.size()])));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(fetchesThroughTheStore)->Unit(benchmark::kMicrosecond)->UseRealTime();

void ladderFromNothing(benchmark::State &state)
{
    QTemporaryDir directory;
    int index = 0;
    for (auto _ : state) {
        SQLiteDatabase database(directory.filePath(QString::number(index++) + QStringLiteral(".sqlite")).toStdString());
        runMigrations(database, Schema::migrations(), Schema::rebuildsReferencedTables);
    }
}
BENCHMARK(ladderFromNothing)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace quorl

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    quorl::bench::runBenchmarks();
    benchmark::Shutdown();
    return 0;
}
