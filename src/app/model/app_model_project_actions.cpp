#include "app/editor_program.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "core/quorl_error.h"
#include "platform/browsers/browser_opener.h"
#include "platform/desktop/desktop_entry.h"
#include "platform/desktop/local_file_url.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <QUrl>

namespace quorl {
namespace fs = std::filesystem;
namespace {

constexpr const char *editorMissing = "Visual Studio Code is not installed.";
constexpr const char *folderUnopened =
    "The project folder could not be opened because no file manager is set up to open folders.";

} // namespace

void AppModel::revealProject()
{
    if (!m_project)
        return;
    const QUrl folder = localFileURL(*m_project);
    if (!m_services->browserDesktop) {
        setIssue(std::string(folderUnopened));
        return;
    }
    // The desktop answers later, and only while the model lives.
    m_services->browserDesktop->openWithDefault(folder, *this,
                                                [this](const std::string &) { setIssue(std::string(folderUnopened)); });
}

void AppModel::openProjectInEditor()
{
    if (!m_project)
        return;
    // Looking along the search path and through the desktop entries, and
    // starting the editor, happen on a pool thread on values only; the
    // answer comes back to the main thread and is dropped when the session
    // has gone.
    QPointer<AppModel> self(this);
    QThreadPool::globalInstance()->start(
        [self, environment = m_services->environment, applications = m_services->applications, folder = *m_project] {
            std::optional<std::string> issue;
            if (const auto program = editorProgram(environment, applications)) {
                if (const auto failure =
                        startDetachedWords({QString::fromStdString(*program), QString::fromStdString(folder)}))
                    issue = "Visual Studio Code could not be opened: " + *failure + ".";
            } else {
                issue = editorMissing;
            }
            if (!issue)
                return;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, issue] {
                    if (self)
                        self->setIssue(issue);
                },
                Qt::QueuedConnection);
        });
}

void AppModel::reloadWorkspace()
{
    if (!m_shared->dirtyGovernanceEditors.empty()) {
        setIssue("An edit to a pattern or principle has not saved; resolve it on its page before reloading.");
        return;
    }
    setWorkspaceRevision(m_workspaceRevision + 1);
    refreshRecentProjects();
    if (m_section != WorkspaceSection::conversations)
        return;
    if (const auto current = selected())
        refreshDetached(current);
}

} // namespace quorl
