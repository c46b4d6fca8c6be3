#pragma once

#include "record/types/gate_run.h"
#include "record/types/gate_run_test.h"

#include <optional>
#include <string_view>

namespace quorl {

// What one run is called wherever it is shown, worked out from what the
// record keeps of it and nowhere else, so that a run reads with one word on
// every page, bar, row and roll-up that shows it.

// A gate run as a whole: "running", "green", "red", "aborted", or
// "stopped" when it ended without a result.
enum class GateRunOutcome { running, green, red, aborted, stopped };
GateRunOutcome gateRunOutcome(const GateRun &run);
std::string_view outcomeWord(GateRunOutcome outcome);

// One test within a gate run, by its line there (none when the run left
// no line of it): "passed", "flaky" (passed only on a rerun), "failed";
// a test the run never came to reads "stopped" when the run ended aborted
// or without a result, since that is what became of it, and "skipped" in a
// run that ended green or red.
enum class TestRunOutcome { running, passed, flaky, failed, skipped, stopped };
TestRunOutcome testRunOutcome(const GateRun &run, const std::optional<GateRunTest> &line);
std::string_view outcomeWord(TestRunOutcome outcome);

} // namespace quorl
