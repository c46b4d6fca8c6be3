#pragma once

#include "record/setup/finding.h"

#include <string>
#include <vector>

namespace quorl {

// How an isolation proof went: the checks that held and those that failed,
// each in the order made, and the finding recorded for it (done when
// nothing failed, open otherwise).
struct IsolationProof {
    std::vector<std::string> held;
    std::vector<std::string> failed;
    Finding finding;
};

} // namespace quorl
