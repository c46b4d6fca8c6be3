#include "lifecycle/engine/gates/gate_checkout_state.h"

#include "core/processes/background_work.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "workspace/git_status_changes.h"
#include "workspace/workspace_git.h"

#include <memory>

namespace quorl {

namespace {

constexpr std::size_t namedPaths = 5;

} // namespace

GateCheckoutState::GateCheckoutState(std::filesystem::path checkout, std::string commit)
    : m_checkout(std::move(checkout)), m_commit(std::move(commit))
{
}

std::vector<std::string> GateCheckoutState::changedPaths(const std::string &porcelain)
{
    std::vector<std::string> paths;
    for (WorkspaceGit::Change &change : gitStatusChanges(porcelain))
        paths.push_back(std::move(change.path));
    return paths;
}

QCoro::Task<void> GateCheckoutState::check()
{
    if (spoiled())
        co_return;
    auto reading = LifecycleEngine::git(m_checkout, {"rev-parse", "HEAD"});
    const std::string head = co_await std::move(reading);
    if (head != m_commit)
        m_warnings.push_back("Tests ran on an earlier commit (" + m_commit.substr(0, 7) + ") than the checkout\u2019s head ("
                             + head.substr(0, 7) + ").");
    // NUL-separated, where git writes every name as it is: its lines quote
    // a name with a tab, a quote or a letter outside ASCII in escapes.
    auto status = std::make_shared<std::string>();
    auto listing = runInBackground([checkout = m_checkout, status] {
        *status = WorkspaceGit::run(checkout, {"status", "--porcelain=v1", "-z", "--untracked-files=no"}, false,
                                    std::chrono::seconds(60))
                      .output;
    });
    co_await std::move(listing);
    const std::vector<std::string> paths = changedPaths(*status);
    if (paths.empty())
        co_return;
    std::string named;
    for (std::size_t i = 0; i < paths.size() && i < namedPaths; ++i)
        named += (i ? ", " : "") + paths[i];
    m_warnings.push_back("Tests ran with uncommitted changes to tracked files (" + named
                         + "), so this run does not count.");
}

} // namespace quorl
