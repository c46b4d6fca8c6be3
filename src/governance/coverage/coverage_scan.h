#pragma once

#include "core/time/date.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorl {

struct GovernanceItem;

// The treemap's folder status breaks ties by this order: keep it.
enum class CoverageStatus { both, patterns, principles, unmanaged };

inline constexpr std::array<CoverageStatus, 4> allCoverageStatuses = {
    CoverageStatus::both, CoverageStatus::patterns, CoverageStatus::principles, CoverageStatus::unmanaged};

std::string_view coverageStatusRawValue(CoverageStatus status);
std::optional<CoverageStatus> coverageStatusFromRawValue(std::string_view raw);
// "Patterns and principles", "Patterns only", "Principles only", "Unmanaged".
std::string_view coverageStatusLabel(CoverageStatus status);

// One measured file of a scan.
struct CoverageFile {
    // Relative to the project folder, "/" between components.
    std::string path;
    std::int64_t bytes = 0;
    // 0 for an empty file and for one that was not read.
    std::int64_t lines = 0;
    // The paths of the pattern and principle files whose globs match this
    // file, in the order of the items the scan was given.
    std::vector<std::string> patterns;
    std::vector<std::string> principles;

    CoverageStatus status() const;
    bool operator==(const CoverageFile &) const = default;
};

// What a scan's files add up to.
struct CoverageTotals {
    std::int64_t files = 0;
    std::int64_t bytes = 0;
    std::int64_t patternCovered = 0;
    std::int64_t principleCovered = 0;
    // Governed by neither.
    std::int64_t unmanaged = 0;
    bool operator==(const CoverageTotals &) const = default;
};

// One finished scan of a project folder; never changed once made.
struct CoverageScan {
    // Links resolved, standardised.
    std::filesystem::path project;
    // Git's order for a git listing, ascending paths for a folder walk.
    std::vector<CoverageFile> files;
    Date scannedAt;
    bool usedGit = false;
    // Files larger than 8 MiB, unreadable or binary: in the scan, 0 lines.
    std::int64_t unread = 0;
    std::string catalog;
    // The totals as the scanner counted them off the main thread, where it
    // made the files: the files of a big project take milliseconds to read
    // through, for each part of the page that shows them. None in a scan
    // made otherwise.
    std::optional<CoverageTotals> counted;

    // Those counted, or else those of one pass over the files.
    CoverageTotals totals() const;
    static CoverageTotals count(const std::vector<CoverageFile> &files);
    bool operator==(const CoverageScan &) const = default;

    // What the scan was made with, one line per item, independent of the
    // items' order, so a changed file, kind or glob tells a scan is stale.
    static std::string catalogKey(const std::vector<GovernanceItem> &items);
    // "999 B", "1.0 KB", "10 KB", "5.0 MB".
    static std::string size(std::int64_t bytes);
    // The fraction as a whole percentage, halves away from zero: "13%".
    static std::string percent(double fraction);
};

} // namespace quorl
