#pragma once

#include "lifecycle/pages/git/git_sheet.h"
#include "lifecycle/pages/git/git_view_services.h"
#include "workspace/workspace_git.h"

#include <functional>

namespace quorl {

class ProjectGitDetail;

// The 850 × 600 sheet of one changed file of the working tree, switched
// between its working-tree and its staged side (an untracked file has only
// the first). "Done" and Escape run `close`.
class GitChangeSheet final : public GitSheet {
    Q_OBJECT

public:
    GitChangeSheet(std::filesystem::path root, WorkspaceGit::Change change, GitViewServices services,
                   std::function<void()> close, QWidget *parent = nullptr);

    bool staged() const { return m_staged; }
    void setStaged(bool staged);
    ProjectGitDetail &detail() const { return *m_detail; }

private:
    WorkspaceGit::Change m_change;
    bool m_staged = false;
    ProjectGitDetail *m_detail;
};

} // namespace quorl
