#pragma once

#include "governance/glob_answers.h"
#include "governance/governance_item.h"
#include "governance/pending_files.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quorl {

// The governance libraries and the coverage matcher of the projects, as the
// pre-reading of opening prompts, the story facts and the coverage scan meet
// them.
class GovernanceLibrary {
public:
    virtual ~GovernanceLibrary() = default;

    // The library of one kind; a missing library folder lists nothing.
    // Throws QuorlError when the library cannot be listed.
    virtual QCoro::Task<GovernanceListing> list(std::filesystem::path project, GovernanceKind kind) = 0;
    // One flag per group of globs, in group order: whether the group covers
    // at least one of the project paths, with the globs it could not read.
    // Throws QuorlError on failure.
    virtual QCoro::Task<GovernanceCovering> covering(std::filesystem::path project, std::vector<std::string> paths,
                                                    std::vector<std::vector<std::string>> groups) = 0;
    // Per group of globs, in group order, the indices of the project-relative
    // paths it matches. Throws QuorlError on failure; a library without a
    // matcher fails every call.
    virtual QCoro::Task<std::vector<std::vector<std::int64_t>>> classify(std::vector<std::string> files,
                                                                         std::vector<std::vector<std::string>> groups);
    // The same once `files` gives the paths, so that a scan can ask while it
    // still lists the project and the matcher gets ready meanwhile; what
    // `files` throws ends the call with it. By default the files are waited
    // for, then classified.
    virtual QCoro::Task<std::vector<std::vector<std::int64_t>>>
    classifyOnceGiven(PendingFiles files, std::vector<std::vector<std::string>> groups);
};

} // namespace quorl
