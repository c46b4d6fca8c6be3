#include "app/app_log.h"
#include "app/model/app_model.h"
#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/environments/disk_space.h"
#include "lifecycle/engine/environments/title_slug.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/stretches/stretch_keeping.h"
#include "project/project_queue_settings.h"
#include "record/operations/finding_operations.h"
#include "record/operations/show_operations.h"
#include "record/project_store.h"
#include "record/setup/environment.h"
#include "record/setup/surface.h"
#include "record/sql_value.h"
#include "record/types/item.h"
#include "record/types/show.h"
#include "workspace/workspace_worktrees.h"

namespace quorl {

namespace fs = std::filesystem;

namespace {

constexpr double surfaceGrace = 10;

QCoro::Task<void> recordInstallOf(std::shared_ptr<ProjectStore> store, QUuid show, InstallResult result)
{
    auto recording = store->perform(
        [show, result](StoreSession &session) { return recordInstall(session, show, result); });
    co_await std::move(recording);
}

QCoro::Task<void> warnStory(std::shared_ptr<ProjectStore> store, QUuid story, std::string detail, std::string commit)
{
    auto warning = store->perform([story, detail = std::move(detail), commit = std::move(commit)](StoreSession &session) {
        return warn(session, EventSubjectKind::story, story, detail, commit);
    });
    co_await std::move(warning);
}

std::string shortShowID(const QUuid &show)
{
    return storedUUID(show).substr(0, 8);
}

} // namespace

QCoro::Task<void> LifecycleEngine::runSurface(std::string command, std::string step, Surface surface, Show show,
                                              CancellationToken cancel)
{
    const std::shared_ptr<ProjectStore> store = m_store.forBegunWork();
    const fs::path project = m_project;
    const RecordLookups lookups(store);
    auto requiring = lookups.require<Item>(show.storyID);
    const Item story = co_await std::move(requiring);
    auto finding = environment(story);
    const std::optional<Environment> place = co_await std::move(finding);
    const bool install = step == "install";
    if (install) {
        auto settings = std::make_shared<ProjectQueueSettings>();
        auto reading = runInBackground([project, settings] { *settings = ProjectQueueSettings::load(project); });
        co_await std::move(reading);
        if (const auto shortfall = diskFloorShortfall(settings->diskFloorGB, freeDiskKB())) {
            auto failing = recordInstallOf(store, show.id, InstallResult::failed);
            co_await std::move(failing);
            auto warning = warnStory(store, story.id,
                                     "The install on " + surface.name + " did not start: " + *shortfall
                                         + " No slot or lock is involved.",
                                     show.commitSHA);
            co_await std::move(warning);
            m_stretches->reloadSoon();
            co_return;
        }
        auto marking = recordInstallOf(store, show.id, InstallResult::installing);
        co_await std::move(marking);
        m_stretches->reloadSoon();
    }

    std::optional<WorkspaceProcess::Run> run;
    std::exception_ptr failure;
    try {
        auto running = surfaceRun(command, step, surface, show, place, cancel);
        run = co_await std::move(running);
    } catch (const CancellationError &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // Nothing runs, so the show must not wait as installing for the
        // next start to settle it; the error itself still goes to the issue.
        if (install) {
            try {
                auto failing = recordInstallOf(store, show.id, InstallResult::failed);
                co_await std::move(failing);
            } catch (...) {
            }
            m_stretches->reloadSoon();
        }
        std::rethrow_exception(failure);
    }
    // Stopped with the engine: the next engine's start settles the show.
    if (cancel.isCancelled())
        throw CancellationError();

    const bool failed = run->failed();
    if (install) {
        auto recording = recordInstallOf(store, show.id, failed ? InstallResult::failed : InstallResult::installed);
        co_await std::move(recording);
        m_stretches->reloadSoon();
    }
    if (!failed)
        co_return;
    auto warning = warnStory(store, story.id,
                             "The " + step + " on " + surface.name + " failed (" + run->failure() + "); log at "
                                 + run->log.string() + ".",
                             show.commitSHA);
    co_await std::move(warning);
    m_stretches->reloadSoon();
}

QCoro::Task<WorkspaceProcess::Run> LifecycleEngine::surfaceRun(std::string command, std::string step, Surface surface,
                                                               Show show, std::optional<Environment> in,
                                                               CancellationToken cancel)
{
    const fs::path folder = in ? fs::path(in->path) : m_project;
    const fs::path log = m_store.forBegunWork()->url().parent_path() / "logs" / "surfaces"
                         / (titleSlug(surface.name, surface.id) + "-" + step + "-" + shortShowID(show.id) + ".log");
    // The agents' own environment: commands that agents wrote never see
    // the billing variables kept from them. Values go in as variables,
    // never into the command text.
    std::map<std::string, std::string> variables = stopCommandEnvironment();
    variables["QUORL_SURFACE"] = surface.name;
    variables["QUORL_SURFACE_TARGET"] = surface.target;
    const WorkspaceWorktrees::Environment identity{in ? static_cast<int>(in->index) : 0, folder,
                                                   in ? in->branch.value_or("") : std::string(), m_project,
                                                   in ? in->ports : std::nullopt};
    const std::shared_ptr<AppLog> appLog = m_model ? m_model->sharedLog() : nullptr;
    const std::string named = "Surface " + surface.name + " " + step + " for show " + shortShowID(show.id);
    const double timeout = m_setupTimeout;
    const double stall = m_stallAfter;

    std::optional<WorkspaceProcess::Run> run;
    std::exception_ptr failure;
    try {
        auto present = std::make_shared<bool>(false);
        auto looking = runInBackground([folder, present] {
            std::error_code error;
            *present = fs::is_directory(folder, error);
        });
        co_await std::move(looking);
        if (!*present)
            throw QuorlError(surface.name + "\u2019s " + step + " runs in " + folder.string() + ", which is gone.");
        auto running = WorkspaceWorktrees::runEnvironmentCommand(std::move(command), identity, std::move(variables),
                                                                 log, timeout, surfaceGrace, stall, cancel);
        run = co_await std::move(running);
    } catch (const CancellationError &) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (appLog)
            appLog->record(named + " could not start: " + errorDescription(failure), LogCategory::engine);
        std::rethrow_exception(failure);
    }
    if (appLog)
        appLog->record(named + ": " + (run->failed() ? run->failure() : std::string("ok")) + "; log at "
                           + run->log.string(),
                       LogCategory::engine);
    co_return *run;
}

} // namespace quorl
