#pragma once

#include <cstddef>
#include <functional>

namespace quorl {

// Runs `work(index)` once for every index below `count`, in runs of
// `grain` indices: the calling thread takes runs in turn while threads of
// the shared pool that are free take the others, and it returns once every
// run is done. A busy pool only means fewer helpers, never a wait for one,
// so a job of a serial executor may call it. Where a run throws, its
// remaining indices are skipped and, once all runs are done, the error of
// the lowest index that threw is thrown again: the same error a loop over
// the indices in order gives.
void runSharedWithPool(std::size_t count, std::size_t grain, const std::function<void(std::size_t)> &work);

} // namespace quorl
