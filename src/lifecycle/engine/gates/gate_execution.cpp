#include "core/processes/background_work.h"
#include "core/files/file_access.h"
#include "core/files/folder_modes.h"
#include "core/processes/file_descriptor.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/environments/title_slug.h"
#include "lifecycle/engine/gates/gate_checkout_state.h"
#include "lifecycle/engine/gates/gate_outcome.h"
#include "lifecycle/engine/gates/gate_plan.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/lifecycle_slots.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "record/operations/finding_operations.h"
#include "record/operations/gate_run_operations.h"
#include "record/project_store.h"
#include "record/uuid_text.h"
#include "workspace/leftover_group.h"
#include "workspace/workspace_worktrees.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>

namespace quorl {

namespace fs = std::filesystem;

namespace {

constexpr double testGrace = 10;

std::string gateSummary(const GateRun &run, const std::vector<GateOutcome::Test> &entries,
                    const std::vector<ProjectTest> &standing)
{
    std::string text = std::string(rawValue(run.kind)) + " gate on " + run.commitSHA;
    for (const GateOutcome::Test &entry : entries) {
        const std::string duration =
            entry.outcome.durationMs ? std::to_string(*entry.outcome.durationMs) + " ms" : std::string("-");
        std::string detail;
        if (entry.countedFrom)
            detail = "counted from the story gate of \u2018" + *entry.countedFrom + "\u2019 on the same tree";
        else if (entry.log)
            detail = entry.log->string();
        text.append("\n").append(rawValue(entry.outcome.result)).append("\t").append(duration);
        text.append("\t").append(entry.test.name).append("\t").append(detail);
    }
    for (const ProjectTest &test : standing)
        text += "\nstanding\t-\t" + test.name + "\tpassed in an earlier run of this gate";
    return text;
}

fs::path workingFolder(const ProjectTest &test, const fs::path &checkout)
{
    if (!test.cwd)
        return checkout;
    if (test.cwd->starts_with("/"))
        return fs::path(*test.cwd);
    return checkout / *test.cwd;
}

// Each test's group is named beside the run's logs as it starts, so that
// the next start ends it should Quorl end first. A name that cannot be
// written costs only that: the test runs as it would.
WorkspaceProcess::Started nameGroupIn(const fs::path &folder)
{
    return [folder](pid_t pid) {
        try {
            if (const auto group = LeftoverGroup::of(pid))
                group->write(folder);
        } catch (...) {
        }
    };
}

GateOutcome::Test skipped(const ProjectTest &test)
{
    return GateOutcome::Test{test, GateTestOutcome{test.id, TestResult::skipped, std::nullopt, false}, std::nullopt,
                             std::nullopt};
}

std::vector<GateTestOutcome> outcomesOf(const std::vector<GateOutcome::Test> &entries)
{
    std::vector<GateTestOutcome> outcomes;
    outcomes.reserve(entries.size());
    for (const GateOutcome::Test &entry : entries)
        outcomes.push_back(entry.outcome);
    return outcomes;
}

} // namespace

WorkspaceWorktrees::Environment LifecycleEngine::identity(const std::optional<Environment> &environment,
                                                          const fs::path &checkout) const
{
    WorkspaceWorktrees::Environment identity;
    identity.index = environment ? static_cast<int>(environment->index) : 0;
    identity.path = checkout;
    identity.branch = environment ? environment->branch.value_or("") : std::string();
    identity.project = m_project;
    identity.ports = environment ? environment->ports : std::nullopt;
    return identity;
}

fs::path LifecycleEngine::gateLogFolder(const QUuid &run) const
{
    return m_store.forBegunWork()->url().parent_path() / "logs" / "gates" / storedUUID(run);
}

// Everything after an await reads the engine only while it lives: a record
// change stops this engine and drops it while its gates wind down, and the
// runs they started must still be recorded through the shared store.
QCoro::Task<GateOutcome> LifecycleEngine::execute(GatePlan plan, GateRun run, CancellationToken cancel)
{
    const std::shared_ptr<ProjectStore> store = m_store.forBegunWork();
    const double timeout = m_gateTimeout;
    const double stall = m_stallAfter;
    std::map<std::string, std::string> environment = stopCommandEnvironment();
    for (auto &[name, value] : identity(plan.environment, plan.checkout).variables())
        environment[name] = std::move(value);
    const std::string shell = WorkspaceWorktrees::shell(environment);
    const fs::path folder = gateLogFolder(run.id);
    const fs::path gateLog = folder / "gate.log";
    const auto stretch = [this, &plan](StretchKind kind) {
        if (plan.measured)
            m_stretches->gate(kind, plan.measured->kind, plan.measured->id);
    };

    std::vector<GateOutcome::Test> entries;
    for (const auto &counted : plan.counted)
        entries.push_back(GateOutcome::Test{counted.test,
                                            GateTestOutcome{counted.test.id, TestResult::passed, std::nullopt, false},
                                            std::nullopt, counted.story});

    GateCheckoutState checkoutState(plan.checkout, run.commitSHA);
    bool cancelled = false;
    std::exception_ptr failure;
    try {
        auto making = runInBackground([folder] { makeFolders(folder); });
        co_await std::move(making);
        for (std::size_t position = 0; position < plan.tests.size(); ++position) {
            const ProjectTest &test = plan.tests[position];
            if (!cancelled && !checkoutState.spoiled()) {
                auto checking = checkoutState.check();
                co_await std::move(checking);
            }
            // A dropped engine has cancelled its gates before it went.
            if (cancelled || checkoutState.spoiled() || cancel.isCancelled()) {
                cancelled = cancelled || cancel.isCancelled();
                entries.push_back(skipped(test));
                continue;
            }
            const std::string stem = std::to_string(position + 1) + "-" + titleSlug(test.name, test.id);
            const fs::path log = folder / (stem + ".log");
            LifecycleSlots *slots = nullptr;
            if (test.atOnce) {
                slots = &testSlots(test.id);
                stretch(StretchKind::waitingToTest);
                bool waited = true;
                try {
                    auto acquiring = slots->acquire(static_cast<int>(*test.atOnce), cancel);
                    co_await std::move(acquiring);
                } catch (const CancellationError &) {
                    waited = false;
                }
                stretch(StretchKind::runningGate);
                if (!waited) {
                    // Cancelled while another gate held the slot: this test
                    // and the rest never start.
                    cancelled = true;
                    entries.push_back(skipped(test));
                    continue;
                }
            }
            std::exception_ptr runnerFailure;
            std::optional<WorkspaceProcess::Run> counting;
            bool retried = false;
            try {
                const fs::path directory = workingFolder(test, plan.checkout);
                std::vector<std::string> arguments{"-lc", test.command};
                auto first = WorkspaceProcess::run(shell, arguments, directory, environment, log, timeout, testGrace,
                                                   stall, cancel, WorkspaceProcess::GroupAtEnd::stop,
                                                   nameGroupIn(folder));
                counting = co_await std::move(first);
                if (counting->failed() && !counting->stopReason() && !cancel.isCancelled()) {
                    auto again = WorkspaceProcess::run(shell, arguments, directory, environment,
                                                       folder / (stem + "-again.log"), timeout, testGrace, stall,
                                                       cancel, WorkspaceProcess::GroupAtEnd::stop, nameGroupIn(folder));
                    counting = co_await std::move(again);
                    retried = true;
                }
            } catch (...) {
                runnerFailure = std::current_exception();
            }
            if (slots)
                slots->release();
            if (runnerFailure)
                std::rethrow_exception(runnerFailure);
            const bool reran = retried || plan.failedHere.contains(test.id);
            entries.push_back(GateOutcome::Test{
                test,
                GateTestOutcome{test.id, counting->failed() ? TestResult::failed : TestResult::passed,
                                static_cast<std::int64_t>(counting->duration * 1000), reran},
                counting->log, std::nullopt});
            cancelled = counting->cancelled || cancel.isCancelled();
        }
        if (!checkoutState.spoiled()) {
            auto checking = checkoutState.check();
            co_await std::move(checking);
        }
        auto writing = runInBackground([gateLog, text = gateSummary(run, entries, plan.standing)] {
            // The reason is kept, so a full disk is told as one rather than
            // as a write that failed for nothing said.
            FileDescriptor file(::open(gateLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
            const bool written = file.get() >= 0 && writeAllOf(file.get(), text);
            const int error = errno;
            if (!written || file.close() != 0)
                throw QuorlError("Quorl could not write " + gateLog.string() + ": "
                                 + std::generic_category().message(written ? errno : error) + ".");
        });
        co_await std::move(writing);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        std::exception_ptr second;
        try {
            auto finishing = store->transaction(
                [id = run.id, outcomes = outcomesOf(entries)](StoreSession &session) {
                    return finishGate(session, id, GateResult::aborted, outcomes, std::nullopt);
                });
            co_await std::move(finishing);
        } catch (...) {
            second = std::current_exception();
        }
        if (!second)
            std::rethrow_exception(failure);
        throw QuorlError(errorDescription(failure) + " Recording the gate as aborted failed too: "
                         + errorDescription(second));
    }

    const bool anyFailed = std::any_of(entries.begin(), entries.end(), [](const GateOutcome::Test &entry) {
        return entry.outcome.result == TestResult::failed;
    });
    // A run on a moved head or over uncommitted edits proved something else
    // than its commit, so it must never stand or count.
    const bool aborted = cancelled || checkoutState.spoiled();
    const GateResult result = aborted ? GateResult::aborted : anyFailed ? GateResult::red : GateResult::green;
    auto finishing = store->transaction(
        [id = run.id, result, outcomes = outcomesOf(entries), path = gateLog.string()](StoreSession &session) {
            return finishGate(session, id, result, outcomes, path);
        });
    const GateRun finished = co_await std::move(finishing);

    std::vector<std::string> warnings = plan.warnings;
    if (anyFailed && !aborted) {
        std::string names;
        for (const GateOutcome::Test &entry : entries)
            if (entry.outcome.result == TestResult::failed)
                names += (names.empty() ? "" : ", ") + entry.test.name;
        warnings.push_back("Tests red in the " + std::string(rawValue(run.kind)) + " gate: " + names + ".");
    }
    for (const std::string &warning : checkoutState.warnings())
        warnings.push_back(warning);
    auto warning = store->perform([warned = plan.warned, warnings, commit = run.commitSHA](StoreSession &session) {
        for (const std::string &text : warnings)
            warn(session, warned.kind, warned.id, text, commit);
    });
    co_await std::move(warning);
    m_stretches->reloadSoon();
    co_return GateOutcome{finished, std::move(entries), plan.standing, std::move(warnings)};
}

} // namespace quorl
