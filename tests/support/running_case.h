#pragma once

namespace quorl::testing {

// ctest runs the cases of a suite in one process. When a sanitizer stops
// that process, gtest never prints its list of failed cases, so this names
// the case that was running; a case that leaks fails on its own, rather
// than the whole suite at the process's end.
void watchRunningCase();

} // namespace quorl::testing
