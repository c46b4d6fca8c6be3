#pragma once

#include "governance/governance_library.h"
#include "governance/governance_matcher.h"

namespace quorl {

// The projects' libraries as they stand on disk, listed off the main thread,
// and the matcher script answering which items cover a set of paths.
class GovernanceProjectLibrary : public GovernanceLibrary {
public:
    explicit GovernanceProjectLibrary(GovernanceMatcherSetup matcher) : m_matcher(std::move(matcher)) {}

    QCoro::Task<GovernanceListing> list(std::filesystem::path project, GovernanceKind kind) override;
    QCoro::Task<GovernanceCovering> covering(std::filesystem::path project, std::vector<std::string> paths,
                                            std::vector<std::vector<std::string>> groups) override;
    QCoro::Task<std::vector<std::vector<std::int64_t>>> classify(std::vector<std::string> files,
                                                                 std::vector<std::vector<std::string>> groups) override;
    QCoro::Task<std::vector<std::vector<std::int64_t>>>
    classifyOnceGiven(PendingFiles files, std::vector<std::vector<std::string>> groups) override;

    // How the matcher script is started, for the sheets that run it.
    const GovernanceMatcherSetup &matcher() const { return m_matcher; }

private:
    GovernanceMatcherSetup m_matcher;
};

} // namespace quorl
