#include "core/processes/background_work.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "workspace/workspace_git.h"

#include <QString>

namespace quorl {

QCoro::Task<std::string> LifecycleEngine::git(std::filesystem::path checkout, std::vector<std::string> arguments)
{
    // The runner blocks while git runs, so it runs on the pool; the job owns
    // its output, since it may finish after its caller is gone.
    auto output = std::make_shared<std::string>();
    auto running = runInBackground([checkout = std::move(checkout), arguments = std::move(arguments), output] {
        *output = WorkspaceGit::run(checkout, arguments, false, std::chrono::seconds(60)).output;
    });
    co_await std::move(running);
    co_return QString::fromStdString(*output).trimmed().toStdString();
}

QCoro::Task<std::vector<WorkspaceWorktrees::Worktree>> LifecycleEngine::projectWorktrees() const
{
    auto listing = m_worktrees.listWorktrees(m_project);
    co_return co_await std::move(listing);
}

} // namespace quorl
