#include "governance/governance_project_library.h"

#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "governance/governance_store.h"

#include <memory>

namespace quorl {

QCoro::Task<GovernanceListing> GovernanceProjectLibrary::list(std::filesystem::path project, GovernanceKind kind)
{
    auto listing = std::make_shared<GovernanceListing>();
    auto pending = runInBackground([project, kind, listing] { *listing = GovernanceStore(project, kind).list(); });
    co_await std::move(pending);
    co_return std::move(*listing);
}

QCoro::Task<GovernanceCovering> GovernanceProjectLibrary::covering(std::filesystem::path project,
                                                                  std::vector<std::string> paths,
                                                                  std::vector<std::vector<std::string>> groups)
{
    return GovernanceMatcher::covering(m_matcher, std::move(project), std::move(paths), std::move(groups));
}

QCoro::Task<std::vector<std::vector<std::int64_t>>>
GovernanceProjectLibrary::classify(std::vector<std::string> files, std::vector<std::vector<std::string>> groups)
{
    return GovernanceMatcher::classify(m_matcher, std::move(files), std::move(groups));
}

QCoro::Task<std::vector<std::vector<std::int64_t>>>
GovernanceProjectLibrary::classifyOnceGiven(PendingFiles files, std::vector<std::vector<std::string>> groups)
{
    return GovernanceMatcher::classifyOnceGiven(m_matcher, std::move(files), std::move(groups));
}

QCoro::Task<std::vector<std::vector<std::int64_t>>> GovernanceLibrary::classify(std::vector<std::string>,
                                                                                std::vector<std::vector<std::string>>)
{
    throw QuorlError("The matcher of patterns and principles is not available.");
    co_return {};
}

QCoro::Task<std::vector<std::vector<std::int64_t>>>
GovernanceLibrary::classifyOnceGiven(PendingFiles files, std::vector<std::vector<std::string>> groups)
{
    // Waited for on a thread of its own: the files come when a scan has
    // listed and inspected its project.
    auto pending = std::make_shared<PendingFiles>(std::move(files));
    auto waiting = runOnThreadOfItsOwn([pending] { pending->wait(); });
    co_await std::move(waiting);
    co_return co_await classify(pending->get(), std::move(groups));
}

} // namespace quorl
