#include "app/model/app_model.h"

#include "app/model/app_services.h"
#include "app/model/app_shared.h"
#include "app/new_project_folder.h"
#include "core/quorl_error.h"
#include "record/database/project_identity.h"
#include "workspace/workspace_git.h"

#include <QPointer>

namespace quorl {

namespace fs = std::filesystem;

QCoro::Task<bool> AppModel::createProject()
{
    if (!m_shared->dirtyGovernanceEditors.empty()) {
        setIssue("An edit to a pattern or principle has not saved; resolve it on its page before switching projects.");
        co_return false;
    }
    if (!m_services->chooseNewProjectFolder)
        co_return false;
    NewProjectFolderRequest request{"Create Project", "Choose or make an empty folder for the new project.", std::nullopt};
    if (const auto &recent = m_shared->recentProjects(); !recent.empty())
        request.startingFolder = fs::path(recent.front().path).parent_path();
    const std::optional<fs::path> chosen = m_services->chooseNewProjectFolder(request);
    if (!chosen)
        co_return false;
    NewProjectFolder folder;
    try {
        folder = NewProjectFolder::read(*chosen);
    } catch (...) {
        setIssue("The folder could not be read: " + errorDescription(std::current_exception()));
        co_return false;
    }
    if (const auto warning = folder.warning()) {
        if (!m_services->confirmNewProjectFolder || !m_services->confirmNewProjectFolder(*warning))
            co_return false;
    }
    auto creating = createProject(std::move(folder));
    const bool created = co_await std::move(creating);
    co_return created;
}

QCoro::Task<bool> AppModel::createProject(NewProjectFolder folder)
{
    QPointer<AppModel> self(this);
    const fs::path url = folder.url;
    if (!folder.isRepository()) {
        // On the git runner's thread, so the window keeps drawing while git
        // starts and writes the repository.
        try {
            auto initializing = WorkspaceGit::shared().initialize(url);
            co_await std::move(initializing);
        } catch (...) {
            if (self)
                self->setIssue("The git repository could not be created: " + errorDescription(std::current_exception()));
            co_return false;
        }
        if (!self)
            co_return false;
    }
    try {
        ProjectIdentity::ensure(url);
    } catch (...) {
        setIssue("The project's id could not be written: " + errorDescription(std::current_exception()));
        co_return false;
    }
    setSection(WorkspaceSection::home);
    saveWorkspace();
    openProject(url);
    AppModel *opened = session(url);
    if (!opened)
        co_return false;
    opened->setSection(WorkspaceSection::home);
    opened->saveWorkspace();
    opened->setPendingProjectSheet(true);
    co_return true;
}

} // namespace quorl
