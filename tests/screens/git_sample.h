#pragma once

#include "workspace/workspace_git_model.h"

#include <QCoro/QCoroTask>
#include <QObject>

#include <memory>

namespace quorl::testing {

// A sample repository for the Git page's views: a branch two commits
// ahead, changes in the patterns, principles and CLAUDE.md groups and two
// other files, an ignored folder and a short history. Nothing runs git.
struct GitSample {
    WorkspaceGit::Snapshot snapshot;
    std::vector<WorkspaceGit::Commit> history;
    std::vector<WorkspaceGit::CommitFile> files;

    GitSample();
    // Canned answers over this sample; `commit` awaits as given.
    WorkspaceGitModel::Operations operations(
        std::function<QCoro::Task<std::string>()> commit = {}) const;
};

// Holds a sample commit back until it is opened, so a view can be drawn
// and tried while the commit runs.
class GitGate final : public QObject {
    Q_OBJECT

public:
    bool isOpen() const { return m_open; }
    void open()
    {
        m_open = true;
        Q_EMIT opened();
    }
    // A commit that ends with a new id once the gate opens.
    static std::function<QCoro::Task<std::string>()> commitAfter(GitGate &gate);

Q_SIGNALS:
    void opened();

private:
    bool m_open = false;
};

} // namespace quorl::testing
