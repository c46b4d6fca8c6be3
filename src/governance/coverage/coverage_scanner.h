#pragma once

#include "governance/coverage/coverage_scan.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class Clock;
class GovernanceLibrary;
struct GovernanceItem;

// Scans one project folder: lists its files (through git in a work tree,
// else by walking the folder), measures them off the main thread and asks
// the matcher which patterns and principles govern each. Stateless.
namespace CoverageScanner {

inline constexpr std::size_t fileLimit = 200'000;
inline constexpr std::int64_t largestCounted = 8'388'608;
inline constexpr std::size_t binaryWindow = 8'192;
inline constexpr std::chrono::seconds gitTimeout{120};
inline constexpr const char *walkSkips[] = {".git", "node_modules", ".build", "DerivedData", ".quorl"};

struct Measured {
    std::vector<CoverageFile> files;
    std::int64_t unread = 0;
};

// Every failure ends the whole scan with its sentence; no partial scan is
// returned. There is no cancellation: a superseded scan runs out.
// `clock` gives the finish time and must outlive the scan.
QCoro::Task<CoverageScan> scan(std::shared_ptr<GovernanceLibrary> library, const Clock &clock,
                               std::filesystem::path project, std::vector<GovernanceItem> items);

// The steps of a scan, blocking; `folder` is already resolved.
// The project's tracked and untracked, not ignored files; none when git
// says the folder is no work tree (or git was stopped at its time limit).
std::optional<std::vector<std::string>> gitListing(const std::filesystem::path &folder,
                                                   std::size_t limit = fileLimit);
// Regular files below the folder in ascending order, links ignored.
std::vector<std::string> walk(const std::filesystem::path &folder, std::size_t limit = fileLimit);
// Only regular files that lie below the folder once every link on their
// way is resolved are kept, so no listed path leads outside the project.
Measured measure(const std::filesystem::path &folder, const std::vector<std::string> &paths);
// Lines by plain reads of at most 8 MiB, never a mapping, since agents edit
// files while a scan runs and a file shrinking under a mapping kills the
// reader. None for a binary file; throws when the file cannot be read.
// The path has no link on it (the scan inspected it so): another program
// may have replaced the file since, by a link or by what is no regular
// file, or grown it past the largest counted, and that is not read but
// throws.
std::optional<std::int64_t> lineCount(const std::filesystem::path &file);

// The folder with its links resolved and standardised: the project's key.
std::filesystem::path resolvedFolder(const std::filesystem::path &folder);

} // namespace CoverageScanner

} // namespace quorl
