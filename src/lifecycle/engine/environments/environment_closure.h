#pragma once

#include "record/setup/finding.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

// What closing one environment did: what it took down and what it left, in
// the order met, the disk it gave back and the findings it recorded.
struct EnvironmentClosure {
    // 0 for the project checkout.
    std::int64_t index = 0;
    std::vector<std::string> removed;
    std::vector<std::string> left;
    // Kilobytes of 1,024 bytes; none when nothing was measured.
    std::optional<std::int64_t> diskReturnedKB;
    // The record now says removed.
    bool closed = false;
    std::vector<Finding> findings;

    bool operator==(const EnvironmentClosure &) const = default;
};

} // namespace quorl
