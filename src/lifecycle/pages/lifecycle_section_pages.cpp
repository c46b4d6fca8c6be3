#include "lifecycle/pages/lifecycle_section_pages.h"

#include "app/model/app_model.h"
#include "lifecycle/pages/git/project_git_section.h"
#include "lifecycle/pages/workspace_processes.h"

namespace quorl {

WorkspacePageMaker lifecycleSectionPages(DocumentOpener &documents)
{
    return [&documents](AppModel &session, WorkspaceSection section, const WorkspacePageInputs &,
                        QWidget *parent) -> QWidget * {
        switch (section) {
        case WorkspaceSection::processes:
            return new WorkspaceProcesses(session, documents, parent);
        case WorkspaceSection::git:
            // Without a project the workspace asks for one.
            return session.project() ? new ProjectGitSection(session, documents, parent) : nullptr;
        default:
            return nullptr;
        }
    };
}

} // namespace quorl
