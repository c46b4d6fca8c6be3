#include "lifecycle/pages/lifecycle_section_pages.h"

#include "app/model/app_model.h"
#include "governance/views/workspace_coverage.h"
#include "lifecycle/pages/git/project_git_section.h"
#include "lifecycle/pages/workspace_processes.h"
#include "platform/file_reveal.h"

#include <QApplication>

namespace quorl {

WorkspacePageMaker lifecycleSectionPages(DocumentOpener &documents)
{
    return [&documents](AppModel &session, WorkspaceSection section, QWidget *parent) -> QWidget * {
        switch (section) {
        case WorkspaceSection::processes:
            return new WorkspaceProcesses(session, documents, parent);
        case WorkspaceSection::git:
            // Without a project the workspace asks for one.
            return session.project() ? new ProjectGitSection(session, documents, parent) : nullptr;
        case WorkspaceSection::coverage:
            // The items come with the window's catalog snapshot, handed over
            // as soon as the page is made.
            return new WorkspaceCoverage(session, {},
                                         {documents, std::make_shared<DesktopFileReveal>(), {},
                                          std::chrono::milliseconds(QApplication::doubleClickInterval())},
                                         parent);
        default:
            return nullptr;
        }
    };
}

} // namespace quorl
