#pragma once

#include "lifecycle/engine/snapshot/work_reads.h"

#include <memory>

namespace quorl::testing {

// The snapshot's reads made one store operation at a time, as the
// operations themselves define them: what the gathered reads must match.
std::unique_ptr<WorkReads> storeWorkReads(StoreSession &session);

} // namespace quorl::testing
