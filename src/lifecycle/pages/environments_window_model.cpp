#include "lifecycle/pages/environments_window_model.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "core/processes/background_work.h"
#include "core/processes/cancellation_token.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/engine_handle.h"
#include "lifecycle/engine/environments/isolation_proof.h"
#include "record/project_store.h"
#include "record/queries/work_queries.h"
#include "record/setup/environment.h"
#include "workspace/workspace_worktrees.h"

#include <QScopeGuard>

namespace quorl {

namespace fs = std::filesystem;

namespace {

QCoro::Task<EnvironmentsSnapshot> readSnapshot(std::shared_ptr<ProjectStore> store, fs::path project,
                                               ProjectQueueSettings settings,
                                               std::optional<std::vector<std::string>> worktrees,
                                               std::optional<std::string> branch, std::optional<std::int64_t> freeKB,
                                               Date now)
{
    auto loading = EnvironmentsSnapshot::load(std::move(store), std::move(project), std::move(settings),
                                              std::move(worktrees), std::move(branch), freeKB, now);
    EnvironmentsSnapshot snapshot = co_await std::move(loading);
    co_return snapshot;
}

struct SettingsRead {
    ProjectQueueSettings settings;
    std::optional<std::string> failure;
    std::optional<std::int64_t> freeKB;
};

QCoro::Task<SettingsRead> readSettings(fs::path project)
{
    auto read = std::make_shared<SettingsRead>();
    std::function<void()> job = [read, project] {
        try {
            read->settings = ProjectQueueSettings::load(project);
        } catch (...) {
            read->failure = errorDescription(std::current_exception());
        }
        read->freeKB = EnvironmentsSnapshot::freeKB(project);
    };
    auto running = runInBackground(std::move(job));
    co_await std::move(running);
    SettingsRead result = *read;
    co_return result;
}

} // namespace

EnvironmentsWindowModel::EnvironmentsWindowModel(AppModel &model, Clock &clock, NotificationHub &hub,
                                                 ProjectManagerAction ask)
    : m_model(model), m_ask(std::move(ask)), m_loader(clock),
      m_reload(clock, hub, [this] { return reload(); })
{
}

EnvironmentsWindowModel::~EnvironmentsWindowModel() = default;

void EnvironmentsWindowModel::shown()
{
    m_measurement = std::make_shared<CancellationSource>();
    m_reload.start(m_model.record());
    startDetached(measure());
}

void EnvironmentsWindowModel::recordChanged()
{
    if (!m_reload.running())
        return;
    m_reload.setStore(m_model.record());
    startDetached(measure());
}

void EnvironmentsWindowModel::hidden()
{
    m_reload.stop();
    m_measurement->cancel();
}

QCoro::Task<void> EnvironmentsWindowModel::reload()
{
    return reloading(this);
}

QCoro::Task<void> EnvironmentsWindowModel::measure()
{
    return measuring(this);
}

QCoro::Task<void> EnvironmentsWindowModel::prove()
{
    return proving(this);
}

QCoro::Task<void> EnvironmentsWindowModel::edit()
{
    return editing(this);
}

QCoro::Task<void> EnvironmentsWindowModel::save()
{
    return saving(this);
}

QCoro::Task<void> EnvironmentsWindowModel::reloading(QPointer<EnvironmentsWindowModel> self)
{
    ++self->m_reloading;
    const auto ended = qScopeGuard([self] {
        if (self)
            --self->m_reloading;
    });
    if (!self->m_model.project())
        co_return;
    const fs::path project = *self->m_model.project();
    auto reading = readSettings(project);
    const SettingsRead read = co_await std::move(reading);
    if (!self)
        co_return;
    self->setError(read.failure);

    std::optional<std::vector<std::string>> worktrees;
    std::optional<std::string> branch;
    if (const EngineHandle engine(self->m_model); engine.isOpen()) {
        try {
            auto listing = engine.run(&LifecycleEngine::projectWorktrees);
            const std::vector<WorkspaceWorktrees::Worktree> listed = co_await std::move(listing);
            worktrees.emplace();
            for (const auto &worktree : listed)
                worktrees->push_back(worktree.path.string());
            if (const auto checkout = WorkspaceWorktrees::projectCheckout(listed); checkout != listed.end())
                branch = checkout->branch;
        } catch (...) {
            // Without git's list no environment is called missing.
            worktrees.reset();
            branch.reset();
        }
        if (!self)
            co_return;
    }
    LifecycleLoader<EnvironmentsSnapshot>::Reader reader =
        [project, settings = read.settings, worktrees, branch, free = read.freeKB](
            std::shared_ptr<ProjectStore> store, Date now) {
            return readSnapshot(std::move(store), project, settings, worktrees, branch, free, now);
        };
    auto loading = self->m_loader.load(self->m_model.record(), std::move(reader));
    co_await std::move(loading);
}

QCoro::Task<void> EnvironmentsWindowModel::measuring(QPointer<EnvironmentsWindowModel> self)
{
    const std::shared_ptr<ProjectStore> store = self->m_model.record();
    if (!store || self->m_measuring)
        co_return;
    const CancellationToken cancel = self->m_measurement->token();
    if (cancel.isCancelled())
        co_return;
    self->assign(self->m_measuring, true);
    std::optional<std::string> failure;
    try {
        auto reading = store->perform([](StoreSession &session) { return liveEnvironments(session); });
        const std::vector<Environment> live = co_await std::move(reading);
        std::optional<std::pair<std::string, std::int64_t>> largest;
        for (Environment environment : live) {
            std::error_code unknown;
            if (environment.index <= 0 || environment.status != EnvironmentStatus::up
                || !fs::exists(environment.path, unknown))
                continue;
            auto measured = WorkspaceWorktrees::diskUse(environment.path, 300, cancel);
            const WorkspaceWorktrees::DiskUse use = co_await std::move(measured);
            const std::int64_t kb = use.bytes / 1024;
            if (environment.diskKB != kb) {
                environment.diskKB = kb;
                auto updating = store->update(environment);
                co_await std::move(updating);
            }
            // The first of equal sizes stays the largest.
            if (!largest || kb > largest->second)
                largest.emplace(environment.path, kb);
        }
        if (largest) {
            auto breaking = EnvironmentDisk::measure(largest->first, cancel);
            std::optional<EnvironmentDisk> disk = co_await std::move(breaking);
            if (!self)
                co_return;
            self->assign(self->m_disk, std::move(disk));
        }
    } catch (const CancellationError &) {
    } catch (...) {
        failure = "Disk could not be measured: " + errorDescription(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure)
        self->setError(std::move(failure));
    self->assign(self->m_measuring, false);
}

QCoro::Task<void> EnvironmentsWindowModel::proving(QPointer<EnvironmentsWindowModel> self)
{
    const EngineHandle engine(self->m_model);
    if (!engine.isOpen() || !self->m_model.record() || self->m_proving)
        co_return;
    self->assign(self->m_proving, true);
    std::optional<IsolationProof> proof;
    std::optional<std::string> failure;
    try {
        auto isolating = engine.run(&LifecycleEngine::proveIsolation);
        proof.emplace(co_await std::move(isolating));
    } catch (...) {
        failure = "Isolation could not be proven: " + errorDescription(std::current_exception());
    }
    if (!self)
        co_return;
    if (failure) {
        self->setError(std::move(failure));
        self->assign(self->m_proving, false);
        co_return;
    }
    auto reloaded = reloading(self);
    co_await std::move(reloaded);
    if (!self)
        co_return;
    if (!proof->failed.empty()) {
        std::string failed;
        for (const std::string &entry : proof->failed)
            failed += (failed.empty() ? "" : "; ") + entry;
        self->setError("Isolation not proven: " + failed);
    } else {
        self->m_ask.run(EnvironmentsSnapshot::proveRequest);
    }
    self->assign(self->m_proving, false);
}

QCoro::Task<void> EnvironmentsWindowModel::editing(QPointer<EnvironmentsWindowModel> self)
{
    if (!self->m_model.project())
        co_return;
    auto reading = readSettings(*self->m_model.project());
    const SettingsRead read = co_await std::move(reading);
    if (!self)
        co_return;
    if (read.failure)
        self->setError(read.failure);
    else
        self->assign(self->m_editing, std::optional(read.settings));
}

QCoro::Task<void> EnvironmentsWindowModel::saving(QPointer<EnvironmentsWindowModel> self)
{
    if (!self->m_model.project() || !self->m_editing)
        co_return;
    const fs::path project = *self->m_model.project();
    const ProjectQueueSettings edited = *self->m_editing;
    auto failure = std::make_shared<std::optional<std::string>>();
    std::function<void()> job = [project, edited, failure] {
        try {
            const ProjectQueueSettings fresh = ProjectQueueSettings::load(project);
            ProjectQueueSettings merged = fresh;
            merged.setupCommand = edited.setupCommand;
            merged.stopCommand = edited.stopCommand;
            merged.save(project, fresh);
        } catch (...) {
            *failure = errorDescription(std::current_exception());
        }
    };
    auto written = runInBackground(std::move(job));
    co_await std::move(written);
    if (!self)
        co_return;
    if (*failure) {
        self->setError(*failure);
        co_return;
    }
    self->assign(self->m_editing, std::optional<ProjectQueueSettings>());
    startDetached(reloading(self));
}

void EnvironmentsWindowModel::setEditing(ProjectQueueSettings settings)
{
    if (settings.setupCommand && settings.setupCommand->empty())
        settings.setupCommand.reset();
    if (settings.stopCommand && settings.stopCommand->empty())
        settings.stopCommand.reset();
    assign(m_editing, std::optional(std::move(settings)));
}

void EnvironmentsWindowModel::cancel()
{
    assign(m_editing, std::optional<ProjectQueueSettings>());
}

} // namespace quorl
