#pragma once

#include <string>
#include <vector>

namespace quorl::testing {

// ctest runs the cases of a suite in one process. When a sanitizer stops
// that process, gtest never prints its list of failed cases, so this names
// the case that was running.
void watchRunningCase();

// Ends a run of `argv`'s cases (as they were before gtest took its flags)
// that gtest answered with `result`, once the application object is gone.
// A sanitized build checks for leaks once, after every case, since a check
// per case cost the run more than most cases take; a leak fails the run
// and its cases run once more in a process of their own, each checked as
// it ends, so that the case that leaked is named.
int finishRun(const std::vector<std::string> &argv, int result);

} // namespace quorl::testing
