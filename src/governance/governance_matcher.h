#pragma once

#include "core/time/date.h"
#include "governance/glob_answers.h"
#include "governance/pending_files.h"

#include <QCoro/QCoroTask>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class JSONValue;

// Where the matcher finds its script and `node`, and how long a call may
// take. Tests shorten the limits; the program keeps the defaults.
struct GovernanceMatcherSetup {
    // The packaged resources folder, when the program has one.
    std::optional<std::filesystem::path> resources;
    // The packaged programs folder, whose "bin/node" is tried first.
    std::optional<std::filesystem::path> programs;
    // The resources of the source checkout, for a development build.
    std::filesystem::path developmentResources;
    // The application's own environment; the script gets it without
    // NODE_OPTIONS.
    std::map<std::string, std::string> environment;
    Duration scanTimeout = std::chrono::seconds(30);
    Duration classifyTimeout = std::chrono::seconds(120);
    std::size_t scanOutputLimit = 8'388'608;
    std::size_t classifyOutputLimit = 67'108'864;
};

// The one client of the project matcher script: every call runs the script
// once, as a child of its own on a thread of its own, and keeps nothing.
namespace GovernanceMatcher {

// The project's files that the globs match, as project-relative paths.
QCoro::Task<GovernanceScan> scan(GovernanceMatcherSetup setup, std::filesystem::path project,
                                           std::vector<std::string> globs);
// Per group, whether its globs match at least one of the paths.
QCoro::Task<GovernanceCovering> covering(GovernanceMatcherSetup setup, std::filesystem::path project,
                                        std::vector<std::string> paths, std::vector<std::vector<std::string>> groups);
// Per group, the indices of the files its globs match.
QCoro::Task<std::vector<std::vector<std::int64_t>>> classify(GovernanceMatcherSetup setup,
                                                             std::vector<std::string> files,
                                                             std::vector<std::vector<std::string>> groups);
// The same for files still being gathered: the script starts at once and
// gets them when `files` gives them; what `files` throws instead ends the
// call with it, and no files answer as above, with the script stopped.
QCoro::Task<std::vector<std::vector<std::int64_t>>> classifyOnceGiven(GovernanceMatcherSetup setup, PendingFiles files,
                                                                      std::vector<std::vector<std::string>> groups);

// Starts the script, asks it what `request` gives once the child runs and
// returns its reply; blocks until the child ends, and the time limit runs
// from the request on. Throws QuorlError with the script's sentence when it
// fails, and what `request` throws, with the child stopped.
std::string run(const GovernanceMatcherSetup &setup, const std::function<JSONValue()> &request,
                std::size_t outputLimit, Duration timeout);

// For the program's end: kills every script running now, whose calls then
// fail at once rather than holding the end up, and refuses every later one
// without starting it. For good: the program does not start scripts again.
void stopForTheProgramsEnd();

} // namespace GovernanceMatcher

} // namespace quorl
