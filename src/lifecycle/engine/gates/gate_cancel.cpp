#include "lifecycle/engine/lifecycle_engine.h"

#include "conversations/lifecycle/work_format.h"
#include "core/processes/background_work.h"
#include "lifecycle/engine/engine_task.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "record/operations/finding_operations.h"
#include "record/operations/gate_run_operations.h"
#include "record/operations/show_operations.h"
#include "record/project_store.h"
#include "record/queries/proof_queries.h"
#include "record/setup/surface.h"
#include "workspace/leftover_group.h"

namespace quorl {
namespace {

// How long a test left running gets to end on SIGTERM before SIGKILL.
constexpr double leftoverGrace = 5;

} // namespace

QCoro::Task<int> LifecycleEngine::cancelGate(GateKind kind, QUuid subject, std::string why)
{
    auto listing = m_store.forBegunWork()->perform(
        [kind, subject](StoreSession &session) { return runningGateRuns(session, kind, subject); });
    const std::vector<GateRun> running = co_await std::move(listing);
    std::vector<GateRun> kept;
    for (const GateRun &run : running)
        if (gateTask(run.id))
            kept.push_back(run);
    for (const GateRun &run : kept) {
        const std::shared_ptr<EngineTask> task = gateTask(run.id);
        if (!task)
            continue;
        m_gateStops[run.id] = why;
        task->cancel();
        auto ending = task->ended();
        co_await std::move(ending);
        m_gateStops.erase(run.id);
    }
    co_return static_cast<int>(kept.size());
}

// The last stop ended whatever was running; the record still says it runs,
// so each such run and install is ended here with a word for whoever looks.
QCoro::Task<void> LifecycleEngine::settleRunsCutShort()
{
    const std::shared_ptr<ProjectStore> store = m_store.forBegunWork();
    bool settled = false;

    auto listing = store->list<GateRun>();
    const std::vector<GateRun> runs = co_await std::move(listing);
    for (const GateRun &run : runs) {
        if (!run.isRunning() || gateTask(run.id))
            continue;
        // The test the run was in may still run, its group orphaned: it is
        // ended before the record says nothing runs it.
        const auto ended = std::make_shared<bool>(false);
        auto ending = runOnThreadOfItsOwn([folder = gateLogFolder(run.id), ended] {
            if (const auto group = LeftoverGroup::read(folder))
                *ended = group->end(leftoverGrace);
        });
        co_await std::move(ending);
        const std::string warning = "The " + std::string(rawValue(run.kind)) + " gate started "
                                    + WorkFormat::clock(run.startedAt) + " was cut short when Quorl stopped; "
                                    + (*ended ? "Quorl ended the test it left running, and nothing runs it now."
                                             : "nothing is running it now.")
                                    + " Run it again.";
        auto finishing = store->transaction([run, warning](StoreSession &session) {
            finishGate(session, run.id, GateResult::aborted, {}, std::nullopt);
            warn(session, eventSubjectKind(run.kind), run.subjectID, warning, run.commitSHA);
        });
        co_await std::move(finishing);
        settled = true;
    }

    auto showing = store->list<Show>();
    const std::vector<Show> shows = co_await std::move(showing);
    for (const Show &show : shows) {
        if (show.install != InstallResult::installing)
            continue;
        auto fetching = store->fetch<Surface>(show.surfaceID);
        const std::optional<Surface> surface = co_await std::move(fetching);
        const std::string text = "The install on " + (surface ? surface->name : std::string("its surface"))
                                 + " was cut short when Quorl stopped; nothing is installing now. Show it again to "
                                   "reinstall.";
        auto failing = store->transaction([show, text](StoreSession &session) {
            recordInstall(session, show.id, InstallResult::failed);
            warn(session, EventSubjectKind::story, show.storyID, text, show.commitSHA);
        });
        co_await std::move(failing);
        settled = true;
    }
    if (settled)
        m_stretches->reloadSoon();
}

} // namespace quorl
