#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace quorl {

// Holds the process's write lock of each path while it lives, so the
// governance writers of this process (the edit buffer's autosave, a rename,
// the README rewrite) never interleave their check and write of one file.
// Linux has no coordination between programs: another program writing the
// file at the same moment is not held off, and the check of the file's bytes
// just before each write is all that catches it.
class GovernanceFileLock {
public:
    explicit GovernanceFileLock(std::vector<std::filesystem::path> paths);
    ~GovernanceFileLock();
    GovernanceFileLock(const GovernanceFileLock &) = delete;
    GovernanceFileLock &operator=(const GovernanceFileLock &) = delete;

private:
    std::vector<std::string> m_held;
};

} // namespace quorl
