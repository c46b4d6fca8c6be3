#include "lifecycle/engine/gates/gate_start.h"

#include "app/app_log.h"
#include "app/model/app_model.h"
#include "conversations/lifecycle/work_format.h"
#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/agent_message.h"
#include "lifecycle/engine/engine_task.h"
#include "lifecycle/engine/environments/disk_space.h"
#include "lifecycle/engine/gates/gate_plan.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/lifecycle_slots.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "project/project_queue_settings.h"
#include "record/operations/gate_run_operations.h"
#include "record/project_store.h"
#include "record/queries/proof_queries.h"
#include "record/vocabulary/text_trimming.h"
#include "workspace/workspace_git.h"

namespace quorl {

void GateTask::cancel()
{
    if (m_task)
        m_task->cancel();
}

bool GateTask::hasEnded() const
{
    return !m_task || m_task->hasEnded();
}

QCoro::Task<GateOutcome> GateTask::outcome() const
{
    if (m_task) {
        auto ending = m_task->ended();
        co_await std::move(ending);
    }
    if (m_error)
        std::rethrow_exception(m_error);
    if (!m_outcome)
        throw CancellationError();
    // Copied out first: GCC 12 moves from a member named in co_return, and
    // the outcome may be awaited more than once.
    GateOutcome outcome = *m_outcome;
    co_return outcome;
}

namespace {

std::string shortCommit(const std::string &commit)
{
    return commit.substr(0, 7);
}

// The commit a gate's run proves. A checkout with no commit yet, as a new
// project's is, has none: git refuses "HEAD" there with advice about "--"
// that tells the person nothing of why the tests did not run.
QCoro::Task<std::string> checkoutCommit(std::filesystem::path checkout, std::string word)
{
    auto head = std::make_shared<WorkspaceGit::Result>();
    auto reading = runInBackground([checkout, head] {
        *head = WorkspaceGit::run(checkout, {"rev-parse", "--verify", "--quiet", "HEAD"}, true,
                                  std::chrono::seconds(60));
    });
    co_await std::move(reading);
    if (head->status == 1)
        throw QuorlError("The " + word + " gate did not start: " + checkout.string()
                         + " has no commit yet for its tests to run on. Commit the project\u2019s files first.");
    if (head->status != 0) {
        // Any other failure is git's to word.
        auto again = LifecycleEngine::git(checkout, {"rev-parse", "HEAD"});
        co_return co_await std::move(again);
    }
    co_return trimmedOfWhitespaceAndLineBreaks(head->output);
}

} // namespace

QCoro::Task<StartedGate> LifecycleEngine::startGate(GateKind kind, QUuid subject, GateRequester requestedBy,
                                                    std::optional<QUuid> notify, std::vector<QUuid> tests,
                                                    bool whole)
{
    const std::shared_ptr<LifecycleEngine> self = held();
    const EngineRecord store = m_store;
    const std::string word(rawValue(kind));

    auto planning = gatePlan(kind, subject);
    GatePlan plan = co_await std::move(planning);

    auto floorGB = std::make_shared<std::optional<std::int64_t>>();
    auto reading = runInBackground([project = m_project, floorGB] {
        *floorGB = ProjectQueueSettings::load(project).diskFloorGB;
    });
    co_await std::move(reading);
    if (const auto shortfall = diskFloorShortfall(*floorGB, freeDiskKB()))
        throw QuorlError("The " + word + " gate did not start: " + *shortfall
                         + " That is the person\u2019s call: tell them these numbers in your reply.");

    auto heading = checkoutCommit(plan.checkout, word);
    const std::string commit = co_await std::move(heading);

    auto trimming = proportionate(std::move(plan), kind, subject, commit, tests, whole);
    plan = co_await std::move(trimming);

    // The check of the runs going on and the record of the new one are one
    // turn per gate: a second start waits for the first to be recorded, and
    // then sees it.
    LifecycleSlots *guard = nullptr;
    if (kind != GateKind::test) {
        auto &slots = m_gateStartGuards[{kind, subject}];
        if (!slots)
            slots = std::make_unique<LifecycleSlots>();
        guard = slots.get();
        auto waiting = guard->acquire(1);
        co_await std::move(waiting);
    }
    std::optional<GateRun> recorded;
    std::exception_ptr failure;
    try {
        if (kind != GateKind::test) {
            auto listing = store->perform(
                [kind, subject](StoreSession &session) { return runningGateRuns(session, kind, subject); });
            const std::vector<GateRun> running = co_await std::move(listing);
            for (const GateRun &other : running) {
                if (!gateTask(other.id))
                    continue;
                if (other.commitSHA != commit) {
                    auto stopping = stopGate(other, "a new run of it started on " + shortCommit(commit));
                    co_await std::move(stopping);
                    continue;
                }
                throw QuorlError("The " + word + " gate is already running on " + shortCommit(commit) + ", started "
                                 + WorkFormat::clock(other.startedAt)
                                 + "; nothing new was started. Quorl reports when it finishes; cancel_gate stops it.");
            }
        }
        auto recording = store->transaction([kind, subject, commit, requestedBy](StoreSession &session) {
            return quorl::startGate(session, kind, subject, commit, requestedBy);
        });
        recorded = co_await std::move(recording);
    } catch (...) {
        failure = std::current_exception();
    }
    if (guard)
        guard->release();
    if (failure)
        std::rethrow_exception(failure);

    const GateRun run = *recorded;
    if (plan.measured)
        m_stretches->gate(StretchKind::runningGate, plan.measured->kind, plan.measured->id);
    auto gate = std::make_shared<GateTask>();
    // The body is a plain call with its values, so nothing it needs lives in
    // a lambda's captures.
    auto task = EngineTask::start(
        held(), [this, gate, plan, run, notify](CancellationToken cancel) {
            return gateWork(gate, plan, run, notify, std::move(cancel));
        },
        m_model ? m_model->sharedLog() : nullptr);
    gate->started(task);
    if (!task->hasEnded())
        trackGateTask(run.id, task);
    co_return StartedGate{run, gate};
}

QCoro::Task<void> LifecycleEngine::gateWork(std::shared_ptr<GateTask> gate, GatePlan plan, GateRun run,
                                            std::optional<QUuid> notify, CancellationToken cancel)
{
    const std::string word(rawValue(run.kind));
    std::optional<std::string> reason;
    const auto clearStretch = [&] {
        if (plan.measured)
            m_stretches->gate(std::nullopt, plan.measured->kind, plan.measured->id);
    };
    const auto takeReason = [&] {
        if (const auto found = m_gateStops.find(run.id); found != m_gateStops.end()) {
            reason = found->second;
            m_gateStops.erase(found);
        }
    };
    std::exception_ptr failure;
    try {
        auto executing = execute(plan, run, cancel);
        GateOutcome outcome = co_await std::move(executing);
        clearStretch();
        takeReason();
        if (reason)
            outcome.warnings.push_back("Stopped before it finished: " + *reason + ".");
        gate->finished(outcome);
        auto telling = gateFinished(outcome, notify);
        co_await std::move(telling);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        clearStretch();
        takeReason();
        gate->failed(failure);
        if (notify) {
            const std::string text =
                "The " + word + " gate started on " + shortCommit(run.commitSHA) + " "
                + (reason ? "was stopped: " + *reason + "." : "could not finish: " + errorDescription(failure));
            deliver(AgentMessage::quorl(AgentMessageKind::gate, text).text(), *notify);
        }
    }
    m_gateTasks.erase(run.id);
    m_stretches->reloadSoon();
    if (AppModel *model = m_model.data(); model && model->queue())
        model->queue()->poke();
}

QCoro::Task<void> LifecycleEngine::stopGate(GateRun run, std::string why)
{
    const std::shared_ptr<EngineTask> task = gateTask(run.id);
    if (!task)
        co_return;
    m_gateStops[run.id] = std::move(why);
    task->cancel();
    auto ending = task->ended();
    co_await std::move(ending);
    m_gateStops.erase(run.id);
}

} // namespace quorl
