#include "governance/governance_file_lock.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>

namespace quorl {

namespace {

std::mutex governanceLockedPathsMutex;
std::condition_variable governanceLockedPathsReleased;
std::set<std::string> governanceLockedPaths;

} // namespace

GovernanceFileLock::GovernanceFileLock(std::vector<std::filesystem::path> paths)
{
    for (const std::filesystem::path &path : paths)
        m_held.push_back(path.lexically_normal().string());
    std::sort(m_held.begin(), m_held.end());
    m_held.erase(std::unique(m_held.begin(), m_held.end()), m_held.end());
    // All paths are taken at once, so two writers asking for the same pair
    // in another order cannot hold one each.
    std::unique_lock lock(governanceLockedPathsMutex);
    governanceLockedPathsReleased.wait(lock, [&] {
        return std::none_of(m_held.begin(), m_held.end(),
                            [](const std::string &path) { return governanceLockedPaths.contains(path); });
    });
    governanceLockedPaths.insert(m_held.begin(), m_held.end());
}

GovernanceFileLock::~GovernanceFileLock()
{
    {
        std::lock_guard lock(governanceLockedPathsMutex);
        for (const std::string &path : m_held)
            governanceLockedPaths.erase(path);
    }
    governanceLockedPathsReleased.notify_all();
}

} // namespace quorl
