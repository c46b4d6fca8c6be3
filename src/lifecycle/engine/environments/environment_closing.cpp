#include "conversations/lifecycle/lifecycle_time.h"
#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "core/text/joined_text.h"
#include "lifecycle/engine/engine_task.h"
#include "lifecycle/engine/environments/disk_space.h"
#include "lifecycle/engine/environments/environment_closure.h"
#include "lifecycle/engine/environments/uncommitted_work.h"
#include "lifecycle/engine/gates/surface_stop_failure.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/project_commands.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "record/operations/environment_operations.h"
#include "record/operations/finding_operations.h"
#include "record/project_store.h"
#include "record/setup/environment.h"

#include <algorithm>

namespace quorl {
namespace {

namespace fs = std::filesystem;

constexpr double stopGrace = 10;

bool standsAt(const fs::path &path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// A close that keeps the environment live: the reason first, then what was
// already met.
EnvironmentClosure kept(std::int64_t index, std::vector<std::string> removed, std::string reason,
                        const std::vector<std::string> &left, std::optional<Finding> finding)
{
    EnvironmentClosure closure;
    closure.index = index;
    closure.removed = std::move(removed);
    closure.left.push_back(std::move(reason));
    closure.left.insert(closure.left.end(), left.begin(), left.end());
    if (finding)
        closure.findings.push_back(std::move(*finding));
    return closure;
}

} // namespace

// A close of one environment in flight and, once it has ended, its outcome.
struct EnvironmentClosing {
    std::shared_ptr<EngineTask> task;
    std::optional<EnvironmentClosure> closure;
    std::exception_ptr failure;
};

QCoro::Task<EnvironmentClosure> LifecycleEngine::closeEnvironment(Environment environment, std::string why, bool quiet)
{
    std::erase_if(m_environmentClosings, [](const auto &entry) { return entry.second->task->hasEnded(); });
    const std::int64_t index = environment.index;
    if (const auto running = m_environmentClosings.find(environment.id); running != m_environmentClosings.end()) {
        const std::shared_ptr<EnvironmentClosing> other = running->second;
        auto waiting = other->task->ended();
        co_await std::move(waiting);
        EnvironmentClosure nothing;
        nothing.index = index;
        co_return nothing;
    }
    auto closing = std::make_shared<EnvironmentClosing>();
    m_environmentClosings[environment.id] = closing;
    closing->task = EngineTask::start(held(), [this, closing, environment, why, quiet](CancellationToken) {
        return runEnvironmentClosing(closing, environment, why, quiet);
    });
    auto ending = closing->task->ended();
    co_await std::move(ending);
    if (closing->failure)
        std::rethrow_exception(closing->failure);
    // A copy: every caller that waited on this close may read it.
    EnvironmentClosure closure = *closing->closure;
    co_return closure;
}

QCoro::Task<void> LifecycleEngine::runEnvironmentClosing(std::shared_ptr<EnvironmentClosing> closing,
                                                         Environment environment, std::string why, bool quiet)
{
    try {
        auto closed = closeEnvironmentNow(std::move(environment), std::move(why), quiet);
        closing->closure = co_await std::move(closed);
    } catch (...) {
        closing->failure = std::current_exception();
    }
}

// Everything that stops runs before anything is removed, and a worktree
// whose work would be lost is kept with a finding, so a close never deletes
// what nobody committed. The record says removing only once the worktree
// is about to go, and removed once it has.
QCoro::Task<EnvironmentClosure> LifecycleEngine::closeEnvironmentNow(Environment environment, std::string why,
                                                                     bool quiet)
{
    const EngineRecord store = m_store.forBegunWork();
    const fs::path project = m_project;
    WorkspaceWorktrees &worktrees = m_worktrees;
    const RecordLookups records(store);

    auto requiring = records.require<Environment>(environment.id);
    Environment record = co_await std::move(requiring);
    const std::string index = std::to_string(record.index);
    if (record.status == EnvironmentStatus::removed)
        throw QuorlError("Environment " + index + " is already closed.");

    EnvironmentClosure closure;
    closure.index = record.index;
    if (record.mode == EnvironmentMode::checkout) {
        record.inUseByKind.reset();
        record.inUseByID.reset();
        auto updating = store->update(record);
        co_await std::move(updating);
        closure.removed.push_back("the project checkout, freed");
        co_return closure;
    }

    const fs::path worktree(record.path);
    auto loading = loadCommands();
    const ProjectCommands commands = co_await std::move(loading);
    const bool existed = standsAt(worktree);
    std::int64_t before = 0;
    if (existed) {
        auto measuring = measuredKB(worktree);
        before = co_await std::move(measuring);
    }
    std::vector<std::string> removed;
    std::vector<std::string> left = leftovers(worktree);

    if (existed) {
        auto surfacing = stopSurfaces(record);
        const std::vector<SurfaceStopFailure> surfaces = co_await std::move(surfacing);
        for (const SurfaceStopFailure &stop : surfaces)
            left.push_back(stop.surface.name + "\u2019s stop failed; log at " + stop.log.string());
        auto servicing = stopServices(store, record);
        const ServicesStopped services = co_await std::move(servicing);
        if (!services.stopped.empty())
            removed.push_back("services stopped: " + joinedText(services.stopped, ", "));
        left.insert(left.end(), services.left.begin(), services.left.end());

        if (commands.stopCommand) {
            const fs::path log = store->url().parent_path() / "logs"
                                 / ("stop-" + index + "-" + worktree.filename().string() + ".log");
            auto running = WorkspaceWorktrees::runEnvironmentCommand(*commands.stopCommand, identity(record, worktree),
                                                                     stopCommandEnvironment(), log, m_setupTimeout,
                                                                     stopGrace, m_stallAfter);
            const WorkspaceProcess::Run run = co_await std::move(running);
            if (run.failed()) {
                std::string what = "The stop command failed in environment " + index + "; its worktree is kept";
                auto noting = recordFindingOnce(
                    store, what, "A stack left running holds its port block; log at " + log.string() + ".",
                    record.path);
                std::optional<Finding> finding = co_await std::move(noting);
                co_return kept(record.index, std::move(removed), std::move(what), left, std::move(finding));
            }
            removed.push_back("stack stopped");
        }

        // The isolation proof's throwaway environments have no user and
        // hold nobody's work.
        if (record.inUseByKind) {
            auto work = std::make_shared<std::vector<std::string>>();
            bool unreadable = false;
            try {
                auto reading = runInBackground([worktree, project, work] { *work = uncommittedWork(worktree, project); });
                co_await std::move(reading);
            } catch (...) {
                unreadable = true;
            }
            if (unreadable || !work->empty()) {
                auto noting
                    = recordFindingOnce(store, "Environment " + index + " holds uncommitted work; its worktree is kept",
                                        "Closing would delete it. Commit or discard the changes in " + record.path
                                            + ", then close it again.",
                                        record.path);
                std::optional<Finding> finding = co_await std::move(noting);
                co_return kept(record.index, std::move(removed), "uncommitted work in " + record.path, left,
                               std::move(finding));
            }
        }
    }

    record.status = EnvironmentStatus::removing;
    auto updating = store->update(record);
    record = co_await std::move(updating);

    std::exception_ptr removal;
    try {
        auto removing = worktrees.removeWorktree(project, worktree);
        co_await std::move(removing);
    } catch (...) {
        removal = std::current_exception();
    }
    const bool stillThere = standsAt(worktree);
    if (stillThere) {
        left.push_back("the worktree is still at " + record.path
                       + (removal ? ": " + errorDescription(removal) : std::string()));
    } else if (existed) {
        removed.push_back("worktree");
        removed.push_back("env files");
    }
    // Build caches kept outside the worktree exist only for Xcode builds,
    // so nothing else is deleted or counted here.
    std::int64_t after = 0;
    if (stillThere) {
        auto measuring = measuredKB(worktree);
        after = co_await std::move(measuring);
    }
    std::optional<std::int64_t> diskReturnedKB;
    if (existed)
        diskReturnedKB = std::max<std::int64_t>(0, before - after);

    const std::string disk = diskReturnedKB ? " \u00b7 " + LifecycleTime::disk(*diskReturnedKB) + " returned" : "";
    const std::string took = removed.empty() ? std::string("nothing to remove") : joinedText(removed, ", ");
    const std::string remains = left.empty() ? std::string() : " \u00b7 left: " + joinedText(left, "; ");
    const QUuid id = record.id;
    const std::string detail = took + disk + remains;
    auto closing = store->perform([id, diskReturnedKB, detail](StoreSession &session) {
        return quorl::closeEnvironment(session, id, diskReturnedKB, detail);
    });
    co_await std::move(closing);

    closure.removed = removed;
    closure.left = left;
    closure.diskReturnedKB = diskReturnedKB;
    closure.closed = true;
    if (!quiet) {
        auto noting = recordFindingOnce(store, "Closed environment " + index + ": " + took + disk, why, record.path);
        const std::optional<Finding> summary = co_await std::move(noting);
        if (summary) {
            const QUuid summaryID = summary->id;
            auto finishing = store->perform(
                [summaryID](StoreSession &session) { return quorl::findingDone(session, summaryID); });
            closure.findings.push_back(co_await std::move(finishing));
        }
    }
    for (const std::string &entry : left) {
        auto noting
            = recordFindingOnce(store, "Environment " + index + " left " + entry,
                                "Closing the environment did not take it; it still costs disk or a port.", record.path);
        std::optional<Finding> finding = co_await std::move(noting);
        if (finding)
            closure.findings.push_back(std::move(*finding));
    }
    // A closed record's keeper has stopped and reads nothing any more.
    if (m_stretches && m_store.isOpen())
        m_stretches->reloadSoon();
    co_return closure;
}

} // namespace quorl
