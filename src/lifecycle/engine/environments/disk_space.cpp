#include "lifecycle/engine/environments/disk_space.h"

#include "workspace/workspace_worktrees.h"

#include <algorithm>
#include <cstdio>

namespace quorl {

QCoro::Task<std::int64_t> measuredKB(std::filesystem::path folder, CancellationToken cancel)
{
    try {
        auto measuring = WorkspaceWorktrees::diskUse(folder, 300, cancel);
        const WorkspaceWorktrees::DiskUse use = co_await std::move(measuring);
        co_return use.bytes / 1024;
    } catch (const CancellationError &) {
        throw;
    } catch (...) {
        // Only a display reads the number; an unmeasurable folder shows 0.
        co_return 0;
    }
}

// The floor in KB overflows for a floor of 2^43 GB or more, so whole GB of
// free space are compared instead: a floor in whole GB is met exactly when
// the free space's whole GB reach it.
bool belowDiskFloor(std::optional<std::int64_t> floorGB, std::optional<std::int64_t> freeKB)
{
    constexpr std::int64_t kilobytesPerGB = 1'048'576;
    if (!floorGB || !freeKB)
        return false;
    return *floorGB > std::max<std::int64_t>(*freeKB, 0) / kilobytesPerGB;
}

std::optional<std::string> diskFloorShortfall(std::optional<std::int64_t> floorGB, std::optional<std::int64_t> freeKB)
{
    constexpr std::int64_t kilobytesPerGB = 1'048'576;
    if (!belowDiskFloor(floorGB, freeKB))
        return std::nullopt;
    const double freeGB = static_cast<double>(*freeKB) / kilobytesPerGB;
    const double floor = static_cast<double>(*floorGB);
    char text[512];
    std::snprintf(text, sizeof text,
                  "the disk has %.2f GB free, below this project\u2019s floor of %.2f GB. To proceed, free at least "
                  "%.2f GB (close an accepted story\u2019s environment from Environments), or lower the floor in "
                  "Project settings (quorl.diskFloorGB in .quorl/project.json).",
                  freeGB, floor, floor - freeGB);
    return std::string(text);
}

} // namespace quorl
