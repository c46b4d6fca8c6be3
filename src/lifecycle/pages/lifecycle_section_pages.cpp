#include "lifecycle/pages/lifecycle_section_pages.h"

#include "lifecycle/pages/workspace_processes.h"

namespace quorl {

WorkspacePageMaker lifecycleSectionPages(DocumentOpener &documents)
{
    return [&documents](AppModel &session, WorkspaceSection section, QWidget *parent) -> QWidget * {
        switch (section) {
        case WorkspaceSection::processes:
            return new WorkspaceProcesses(session, documents, parent);
        default:
            return nullptr;
        }
    };
}

} // namespace quorl
