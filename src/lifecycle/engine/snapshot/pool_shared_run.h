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

// The same with `first` run on the calling thread before it takes runs of
// its own, while the helpers start on the runs at once: for work that only
// the calling thread may do. What `first` throws is thrown once every run
// is done, in place of any error of the runs, as `first` run before a loop
// over the indices would have stopped it.
void runSharedWithPool(const std::function<void()> &first, std::size_t count, std::size_t grain,
                       const std::function<void(std::size_t)> &work);

} // namespace quorl
