#include "app/app_model_fixture.h"
#include "app/conversations/conversation_runtime.h"
#include "core/conversations/conversation_repository.h"
#include "lifecycle/engine/engine_task.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/queue/lifecycle_queue.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "main_thread_probe.h"
#include "record/operations/stage_completion_operations.h"
#include "record/project_store.h"
#include "record/queries/work_queries.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "resident_memory.h"
#include "work_record_generator.h"

#include <QApplication>
#include <QProcess>

#include <algorithm>
#include <filesystem>
#include <memory>

#include <benchmark/benchmark.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

fs::path stallRepository(LargeProject &project)
{
    const fs::path folder = project.directory.filePath(QStringLiteral("project")).toStdString();
    fs::create_directories(folder);
    QProcess::execute(QStringLiteral("git"), {QStringLiteral("-C"), QString::fromStdString(folder.string()),
                                              QStringLiteral("init"), QStringLiteral("-q"), QStringLiteral("-b"),
                                              QStringLiteral("main")});
    return folder;
}

// The running epics of the generated record (picked up, gate not done),
// and up to `count` role conversations of them: their coordinators, then
// the developers of their unmerged stories.
struct Watched {
    std::vector<Epic> running;
    std::vector<QUuid> conversations;
};

Watched watched(ProjectStore &store, std::size_t count)
{
    return QCoro::waitFor(store.perform([count](StoreSession &session) {
        Watched found;
        std::vector<QUuid> developers;
        const Stage gate = Stage::epic(EpicStage::gate);
        const Stage merged = Stage::story(StoryStage::merged);
        for (Epic &epic : session.list<Epic>()) {
            if (!epic.pickedUpAt)
                continue;
            const auto done = completionsOf(session, StageSubject::epic(epic.id), false);
            if (std::any_of(done.begin(), done.end(), [&](const StageCompletion &c) { return c.stage == gate; }))
                continue;
            if (epic.coordinatorConversationID)
                found.conversations.push_back(*epic.coordinatorConversationID);
            for (const Item &story : storiesOfEpic(session, epic.id)) {
                const auto steps = completionsOf(session, StageSubject::story(story.id), false);
                if (story.developerConversationID
                    && std::none_of(steps.begin(), steps.end(),
                                    [&](const StageCompletion &c) { return c.stage == merged; }))
                    developers.push_back(*story.developerConversationID);
            }
            found.running.push_back(std::move(epic));
        }
        for (const QUuid &id : developers)
            if (found.conversations.size() < count)
                found.conversations.push_back(id);
        found.conversations.resize(std::min(found.conversations.size(), count));
        return found;
    }));
}

} // namespace
} // namespace quorl

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    quorl::LargeProject project;
    const auto folder = quorl::stallRepository(project);
    const quorl::Watched watched = quorl::watched(*project.store, 100);

    // The watched conversations are saved in the state folder, so the model
    // holds a live runtime of each, working in the project folder.
    quorl::testing::AppModelFixture fixture;
    {
        quorl::ConversationRepository repository(fixture.state / "quorl.sqlite");
        for (const QUuid &id : watched.conversations) {
            quorl::Conversation conversation =
                quorl::Conversation::create(quorl::Provider::claude, folder.string(), fixture.clock.now());
            conversation.id = id;
            conversation.title = "Watched";
            repository.save(conversation);
        }
    }
    const std::unique_ptr<quorl::AppModel> root = fixture.makeRoot(false, false);
    // Half of them at work, half stalled.
    for (std::size_t i = 0; i < watched.conversations.size(); i += 2)
        if (const auto runtime = root->runtime(watched.conversations[i]))
            runtime->setTurnID("turn");

    // Shared, as the session holds them: their work holds them through each wait.
    const auto engine = std::make_shared<quorl::LifecycleEngine>(
        project.store, folder, root.get(), quorl::WorkspaceWorktrees::shared(),
        [] { return std::optional<std::int64_t>(); }, std::make_shared<quorl::EngineWork>());
    engine->setStretches(std::make_unique<quorl::IdleStretchKeeping>());
    const auto shared = std::make_shared<quorl::LifecycleQueue>(*engine);
    quorl::LifecycleQueue &queue = *shared;
    const quorl::Date now = queue.now();
    // The first look sights every stall; the ones measured find them all
    // waiting, as the ticks before a nudge is due do.
    QCoro::waitFor(queue.watchStalls(watched.running, {}, {}, now));
    benchmark::RegisterBenchmark("WatchStallsOverHundredLiveConversations", [&](benchmark::State &state) {
        double longest = 0;
        for (auto _ : state) {
            const quorl::MainThreadProbe probe;
            QCoro::waitFor(queue.watchStalls(watched.running, {}, {}, now));
            longest = std::max(longest, probe.longest());
        }
        state.counters["longest_main_thread_ms"] = longest;
        state.counters["stalls"] = double(queue.quiet.size());
        state.counters["live_conversations"] = double(watched.conversations.size());
    })->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
    quorl::bench::runBenchmarks();
    benchmark::Shutdown();
    queue.stop();
    return 0;
}
