// 100 watched role conversations, each changing state ten times a second for
// ten seconds, kept by a stretch keeper on a real record. Reports the main
// thread's time per change, the record writes per second, the longest
// single piece of main-thread work (one event handled, or one
// conversation's change) and how long the chain's backlog outlives the
// burst.

#include "app/agents/approval.h"
#include "app/conversations/conversation_runtime.h"
#include "core/notification_hub.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/stretches/lifecycle_stretches.h"
#include "record/operations/conversation_operations.h"
#include "record/types/event.h"
#include "record/project_store.h"
#include "record/operations/stretch_operations.h"
#include "resident_memory.h"
#include "workspace/workspace_worktrees.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <vector>

namespace quorl {

namespace {

using Steady = std::chrono::steady_clock;

double millisecondsSince(Steady::time_point start)
{
    return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

// The main thread's own processor time: on a busy machine the wall clock
// also counts the time the thread waited for a processor.
double threadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
}

// Main-thread work, by the wall clock and by the thread's processor time.
struct Work {
    double wall = 0;
    double longestWall = 0;
    double processor = 0;
    double longestProcessor = 0;

    template<typename F>
    void time(F &&work)
    {
        const auto start = Steady::now();
        const double processorStart = threadMilliseconds();
        work();
        add(millisecondsSince(start), threadMilliseconds() - processorStart);
    }
    void add(double spent, double worked)
    {
        wall += spent;
        longestWall = std::max(longestWall, spent);
        processor += worked;
        longestProcessor = std::max(longestProcessor, worked);
    }
};

// Times every event the main thread handles: the posted refreshes, the
// chain's resumptions after its store jobs, timers.
class TimedApplication final : public QCoreApplication {
public:
    using QCoreApplication::QCoreApplication;

    bool notify(QObject *receiver, QEvent *event) override
    {
        if (m_depth++ > 0) {
            const bool handled = QCoreApplication::notify(receiver, event);
            --m_depth;
            return handled;
        }
        bool handled = false;
        work.time([&] { handled = QCoreApplication::notify(receiver, event); });
        --m_depth;
        return handled;
    }

    Work work;

private:
    int m_depth = 0;
};

TimedApplication &application()
{
    return *static_cast<TimedApplication *>(QCoreApplication::instance());
}

void keepsUpWithAHundredBusyConversations(benchmark::State &state)
{
    constexpr int conversations = 100;
    constexpr int ticks = 100; // ten seconds at ten changes a second
    constexpr auto tick = std::chrono::milliseconds(100);
    for (auto _ : state) {
        QTemporaryDir directory;
        NotificationHub hub;
        const std::string project = directory.filePath(QStringLiteral("project")).toStdString();
        std::filesystem::create_directories(project);
        auto store = ProjectStore::open(project, directory.filePath(QStringLiteral("state")).toStdString(), hub);
        LifecycleEngine engine(store, project, nullptr, WorkspaceWorktrees::shared(), {}, nullptr);
        auto keeper = std::make_unique<LifecycleStretches>(engine);

        std::vector<std::shared_ptr<ConversationRuntime>> runtimes;
        for (int index = 0; index < conversations; ++index) {
            Conversation record = Conversation::create(Provider::claude, project, SystemClock::shared().now());
            record.role = ConversationRole::coordinator;
            QCoro::waitFor(store->perform([id = record.id](StoreSession &session) {
                openConversation(session, id, ConversationRole::coordinator, std::nullopt, Provider::claude,
                                        std::nullopt);
            }));
            runtimes.push_back(std::make_shared<ConversationRuntime>(record, SystemClock::shared()));
            keeper->watch(runtimes.back());
        }
        while (keeper->backlog() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

        Approval approval;
        approval.id = QUuid::createUuid();
        approval.title = "Bash";
        Work changes;
        application().work = {};
        const auto began = Steady::now();
        for (int round = 0; round < ticks; ++round) {
            const auto due = began + tick * (round + 1);
            // Every change moves the conversation between working and
            // waiting on the person, so each one is a transition to write.
            for (const auto &runtime : runtimes) {
                changes.time([&] {
                    if (round % 2 == 0) {
                        runtime->setApprovals({});
                        runtime->setTurnID("turn-" + std::to_string(round));
                    } else {
                        runtime->setTurnID(std::nullopt);
                        runtime->setApprovals({approval});
                    }
                });
            }
            while (Steady::now() < due)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        }
        const auto burstEnded = Steady::now();
        while (keeper->backlog() > 0)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        const double drain = millisecondsSince(burstEnded);
        const double elapsed = millisecondsSince(began) / 1000;
        const Work &events = application().work;
        const double changing = changes.wall + events.wall;
        const double changingProcessor = changes.processor + events.processor;
        const double longest = std::max(changes.longestWall, events.longestWall);
        const double longestProcessor = std::max(changes.longestProcessor, events.longestProcessor);

        const auto stretches = QCoro::waitFor(store->perform([](StoreSession &session) {
            return stretchesBetween(session, Date{}, Date{} + std::chrono::hours(24 * 365 * 100));
        }));
        // A transition closes one stretch and opens the next: two writes.
        const double writes = double(stretches.size() * 2);
        state.counters["main_us_per_change"] = changing * 1000 / (conversations * ticks);
        state.counters["writes_per_s"] = writes / elapsed;
        state.counters["longest_main_piece_ms"] = longest;
        state.counters["main_cpu_us_per_change"] = changingProcessor * 1000 / (conversations * ticks);
        state.counters["longest_main_piece_cpu_ms"] = longestProcessor;
        state.counters["backlog_after_burst_ms"] = drain;
        keeper.reset();
    }
}
BENCHMARK(keepsUpWithAHundredBusyConversations)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace
} // namespace quorl

int main(int argc, char **argv)
{
    quorl::TimedApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    quorl::bench::runBenchmarks();
    benchmark::Shutdown();
}
