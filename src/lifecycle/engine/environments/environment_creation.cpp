#include "app/model/app_model.h"
#include "core/files/file_tail.h"
#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/environments/picked_up.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/project_commands.h"
#include "project/project_credentials.h"
#include "project/project_knowledge.h"
#include "project/project_profile.h"
#include "project/project_readme.h"
#include "record/operations/environment_operations.h"
#include "record/project_store.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "workspace/environment_report.h"
#include "workspace/workspace_worktrees.h"
#include "workspace/worktree_excludes.h"

namespace quorl {
namespace {

namespace fs = std::filesystem;

constexpr double setupGrace = 10;

// The block of the chosen index, refused when it would run past the last
// port: a block nobody can bind is worse than none.
std::optional<std::string> portsFor(std::int64_t index, std::optional<std::int64_t> base,
                                    std::optional<std::int64_t> stride)
{
    if (base && stride && *stride >= 1 && index >= 0) {
        const std::int64_t first = *base + index * *stride;
        const std::int64_t last = first + *stride - 1;
        if (last > 65535)
            throw QuorlError("Environment " + std::to_string(index) + " would take ports up to " + std::to_string(last)
                             + ", past 65535. Lower quorl.portBase or quorl.portStride in .quorl/project.json.");
    }
    return EnvironmentReport::portBlock(index, base, stride);
}

// Only what this run appended: a log reused for the same index and slug
// still holds an earlier setup's QUORL_PORTS and QUORL_STACK lines. A setup
// command may write without end, and its report comes last, so only the
// last part is read, from its first whole line on.
constexpr std::int64_t reportedTail = 1024 * 1024;

std::string appendedSince(const fs::path &log, std::uintmax_t offset)
{
    try {
        const FileTail tail = FileTail::read(log, static_cast<std::int64_t>(offset), reportedTail);
        // A log shorter than before was replaced: nothing in it is this
        // run's.
        if (tail.shrank)
            return {};
        return QString::fromUtf8(tail.bytes).toStdString();
    } catch (const QuorlError &) {
        // An unreadable log reports nothing; the setup's own result stands.
        return {};
    }
}

} // namespace

QCoro::Task<CreatedEnvironment> LifecycleEngine::createEnvironment(std::string slug, std::optional<std::string> branch,
                                                                   std::optional<std::string> base,
                                                                   std::optional<EnvironmentUser> user,
                                                                   ProjectCommands commands)
{
    const EngineRecord store = m_store;
    const fs::path project = m_project;
    WorkspaceWorktrees &worktrees = m_worktrees;
    // The agents' environment: a command the repository wrote never sees
    // the billing variables kept from agents.
    const std::map<std::string, std::string> variables = m_model ? m_model->environment()
                                                                  : std::map<std::string, std::string>{};
    const double timeout = m_setupTimeout;
    const double stall = m_stallAfter;
    const CancellationToken stopping = m_stopping.token();

    auto locating = worktrees.worktreePath(project, slug);
    const fs::path folder = co_await std::move(locating);
    Environment draft(0, EnvironmentMode::worktree, folder.string(), branch,
                      user ? std::optional(user->kind) : std::nullopt, user ? std::optional(user->id) : std::nullopt,
                      std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                      std::nullopt, EnvironmentStatus::creating);
    const auto portBase = commands.portBase;
    const auto portStride = commands.portStride;
    auto inserting = store->perform([draft, portBase, portStride](StoreSession &session) {
        return insertEnvironment(session, draft, [&](std::int64_t index) {
            return portsFor(index, portBase, portStride);
        });
    });
    Environment environment = co_await std::move(inserting);
    const std::optional<std::string> block = environment.ports;

    // From here the row holds its index and names its folder, so whatever
    // ends the creation, the record closing included, finishes it or takes
    // it back: no row stays creating and no worktree outlives its row. A
    // closed record ends it at its next step, since nobody can be handed
    // the environment then.
    const EngineRecord begun = m_store.forBegunWork();
    const auto goesOn = [&store] {
        if (!store.isOpen())
            throw QuorlError(std::string(recordClosedSentence));
    };
    bool added = false;
    std::optional<WorkspaceProcess::Run> run;
    std::exception_ptr failure;
    try {
        goesOn();
        auto adding = branch ? worktrees.addWorktree(project, slug, *branch, base)
                             : worktrees.addDetachedWorktree(project, slug, base.value_or("HEAD"));
        const WorkspaceWorktrees::AddedWorktree worktree = co_await std::move(adding);
        added = true;
        goesOn();
        std::vector<fs::path> copies;
        for (const std::string &name : worktree.copiedEnvironmentFiles)
            copies.push_back(folder / name);
        auto reading = ProjectReadme::readBeginning(project);
        const std::optional<std::string> readme = co_await std::move(reading);
        goesOn();
        const std::optional<std::string> quote = ProjectReadme::quote(readme);
        // Named first: GCC 12 destroys a capturing lambda twice when it is a
        // temporary of the co_await expression.
        auto job = runInBackground([project, folder, quote, copies] {
            const ProjectProfile profile = ProjectProfile::load(project);
            const ProjectCredentials::Sources credentials = ProjectCredentials::load(project);
            const ProjectKnowledge::Outcome knowledge
                = ProjectKnowledge::bundled(quote, profile.conventions, credentials).write(folder);
            // A builder's `git add -A` would otherwise commit them, and the
            // merge of its branch would then stop at the epic worktree's
            // own untracked copies.
            std::vector<fs::path> ours = copies;
            ours.insert(ours.end(), knowledge.written.begin(), knowledge.written.end());
            excludeInWorktree(folder, ours);
        });
        co_await std::move(job);
        goesOn();
        if (commands.setupCommand) {
            const fs::path log = begun->url().parent_path() / "logs"
                / ("setup-" + std::to_string(environment.index) + "-" + slug + ".log");
            std::error_code error;
            const std::uintmax_t size = fs::file_size(log, error);
            const std::uintmax_t offset = error ? 0 : size;
            WorkspaceWorktrees::Environment identity{static_cast<int>(environment.index), folder, branch.value_or(""),
                                                     project, block};
            // A runner that never ran the command throws, and the environment
            // goes like one whose worktree failed; the engine's stop ends the
            // command.
            auto running = WorkspaceWorktrees::runEnvironmentCommand(*commands.setupCommand, identity, variables, log,
                                                                     timeout, setupGrace, stall, stopping);
            run = co_await std::move(running);
            goesOn();
            environment.setupLogPath = log.string();
            if (run->status == 0 && !run->timedOut && !run->cancelled && !run->stalled)
                environment.setupAt = begun->now();
            auto reported = std::make_shared<EnvironmentReport>();
            auto parsing = runInBackground(
                [reported, log, offset] { *reported = EnvironmentReport::parse(appendedSince(log, offset)); });
            co_await std::move(parsing);
            goesOn();
            if (reported->ports)
                environment.ports = reported->ports;
            environment.stack = reported->stack;
            environment.simulator = reported->simulator;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        auto discarding = discardEnvironment(environment, added, failure);
        co_await std::move(discarding);
        std::rethrow_exception(failure);
    }

    environment.status = EnvironmentStatus::up;
    auto updating = begun->update(environment);
    Environment stored = co_await std::move(updating);
    co_return CreatedEnvironment{std::move(stored), run};
}

QCoro::Task<void> LifecycleEngine::discardEnvironment(Environment environment, bool removeWorktree,
                                                      std::exception_ptr failure)
{
    // Taking back what was begun cannot wait for an open record.
    const EngineRecord store = m_store.forBegunWork();
    const fs::path project = m_project;
    WorkspaceWorktrees &worktrees = m_worktrees;
    if (removeWorktree) {
        try {
            auto removing = worktrees.removeWorktree(project, environment.path);
            co_await std::move(removing);
        } catch (...) {
            // The environment's record is what frees its index; a worktree
            // git no longer lists is housekeeping's to find.
        }
    }
    environment.status = EnvironmentStatus::removed;
    std::exception_ptr second;
    try {
        auto updating = store->update(environment);
        co_await std::move(updating);
    } catch (...) {
        second = std::current_exception();
    }
    if (second)
        throw QuorlError(errorDescription(failure) + " Marking environment " + std::to_string(environment.index)
                         + " removed failed too: " + errorDescription(second));
}

QCoro::Task<std::optional<Environment>> LifecycleEngine::environment(Epic epic) const
{
    if (!epic.environmentID)
        co_return std::nullopt;
    const EngineRecord store = m_store;
    auto fetching = store->fetch<Environment>(*epic.environmentID);
    co_return co_await std::move(fetching);
}

QCoro::Task<std::optional<Environment>> LifecycleEngine::environment(Item item) const
{
    if (!item.environmentID)
        co_return std::nullopt;
    const EngineRecord store = m_store;
    auto fetching = store->fetch<Environment>(*item.environmentID);
    co_return co_await std::move(fetching);
}

} // namespace quorl
