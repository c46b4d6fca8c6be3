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
    return creatingProject(this);
}

QCoro::Task<bool> AppModel::creatingProject(QPointer<AppModel> self)
{
    if (!self->m_shared->dirtyGovernanceEditors.empty()) {
        self->setIssue(
            "An edit to a pattern or principle has not saved; resolve it on its page before switching projects.");
        co_return false;
    }
    if (!self->m_services->chooseNewProjectFolder)
        co_return false;
    NewProjectFolderRequest request{"Create Project", "Choose or make an empty folder for the new project.", std::nullopt};
    if (const auto &recent = self->m_shared->recentProjects(); !recent.empty())
        request.startingFolder = fs::path(recent.front().path).parent_path();
    const std::optional<fs::path> chosen = self->m_services->chooseNewProjectFolder(request);
    if (!chosen)
        co_return false;
    NewProjectFolder folder;
    try {
        folder = NewProjectFolder::read(*chosen);
    } catch (...) {
        self->setIssue("The folder could not be read: " + errorDescription(std::current_exception()));
        co_return false;
    }
    if (const auto warning = folder.warning()) {
        if (!self->m_services->confirmNewProjectFolder || !self->m_services->confirmNewProjectFolder(*warning))
            co_return false;
    }
    auto creating = creatingProject(self, std::move(folder));
    const bool created = co_await std::move(creating);
    co_return created;
}

QCoro::Task<bool> AppModel::createProject(NewProjectFolder folder)
{
    return creatingProject(this, std::move(folder));
}

QCoro::Task<bool> AppModel::creatingProject(QPointer<AppModel> self, NewProjectFolder folder)
{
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
        self->setIssue("The project's id could not be written: " + errorDescription(std::current_exception()));
        co_return false;
    }
    self->setSection(WorkspaceSection::home);
    self->saveWorkspace();
    self->openProject(url);
    AppModel *opened = self->session(url);
    if (!opened)
        co_return false;
    opened->setSection(WorkspaceSection::home);
    opened->saveWorkspace();
    opened->setPendingProjectSheet(true);
    co_return true;
}

} // namespace quorl
