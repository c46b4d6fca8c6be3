#include "governance/coverage/coverage_scan.h"

#include "governance/governance_item.h"
#include "record/types/token_count.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quorl {

std::string_view coverageStatusRawValue(CoverageStatus status)
{
    switch (status) {
    case CoverageStatus::both:
        return "both";
    case CoverageStatus::patterns:
        return "patterns";
    case CoverageStatus::principles:
        return "principles";
    case CoverageStatus::unmanaged:
        return "unmanaged";
    }
    return "unmanaged";
}

std::optional<CoverageStatus> coverageStatusFromRawValue(std::string_view raw)
{
    for (CoverageStatus status : allCoverageStatuses)
        if (coverageStatusRawValue(status) == raw)
            return status;
    return std::nullopt;
}

std::string_view coverageStatusLabel(CoverageStatus status)
{
    switch (status) {
    case CoverageStatus::both:
        return "Patterns and principles";
    case CoverageStatus::patterns:
        return "Patterns only";
    case CoverageStatus::principles:
        return "Principles only";
    case CoverageStatus::unmanaged:
        return "Unmanaged";
    }
    return "Unmanaged";
}

CoverageStatus CoverageFile::status() const
{
    if (!patterns.empty())
        return principles.empty() ? CoverageStatus::patterns : CoverageStatus::both;
    return principles.empty() ? CoverageStatus::unmanaged : CoverageStatus::principles;
}

CoverageTotals CoverageScan::totals() const
{
    return counted ? *counted : count(files);
}

CoverageTotals CoverageScan::count(const std::vector<CoverageFile> &files)
{
    CoverageTotals totals;
    totals.files = std::int64_t(files.size());
    for (const CoverageFile &file : files) {
        // A few sparse files (tmpfs and XFS let each claim exabytes) add up
        // past what the total holds.
        totals.bytes = saturatingAdd(totals.bytes, file.bytes);
        totals.patternCovered += file.patterns.empty() ? 0 : 1;
        totals.principleCovered += file.principles.empty() ? 0 : 1;
        totals.unmanaged += file.patterns.empty() && file.principles.empty() ? 1 : 0;
    }
    return totals;
}

std::string CoverageScan::catalogKey(const std::vector<GovernanceItem> &items)
{
    std::vector<std::string> lines;
    lines.reserve(items.size());
    for (const GovernanceItem &item : items) {
        std::string line(governanceKindRawValue(item.kind));
        line += ':';
        line += item.url.string();
        line += ':';
        for (std::size_t index = 0; index < item.globs.size(); ++index) {
            if (index > 0)
                line += ',';
            line += item.globs[index];
        }
        lines.push_back(std::move(line));
    }
    std::sort(lines.begin(), lines.end());
    std::string key;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (index > 0)
            key += '\n';
        key += lines[index];
    }
    return key;
}

std::string CoverageScan::size(std::int64_t bytes)
{
    if (bytes < 1000)
        return std::to_string(bytes) + " B";
    static constexpr const char *units[] = {"KB", "MB", "GB"};
    double value = double(bytes) / 1024.0;
    int unit = 0;
    // The thresholds are 1000 while the divisor is 1024, so 1,023,999 bytes
    // still read in kilobytes.
    while (value >= 1000.0 && unit < 2) {
        value /= 1024.0;
        ++unit;
    }
    char text[64];
    std::snprintf(text, sizeof text, value < 10.0 ? "%.1f %s" : "%.0f %s", value, units[unit]);
    return text;
}

std::string CoverageScan::percent(double fraction)
{
    return std::to_string(std::llround(fraction * 100.0)) + "%";
}

} // namespace quorl
