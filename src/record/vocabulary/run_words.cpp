#include "record/vocabulary/run_words.h"

namespace quorl {

GateRunOutcome gateRunOutcome(const GateRun &run)
{
    // The record keeps a finish and a result together; a result read
    // alone still names the run.
    if (!run.result)
        return run.isRunning() ? GateRunOutcome::running : GateRunOutcome::stopped;
    switch (*run.result) {
    case GateResult::green:
        return GateRunOutcome::green;
    case GateResult::red:
        return GateRunOutcome::red;
    case GateResult::aborted:
        break;
    }
    return GateRunOutcome::aborted;
}

std::string_view outcomeWord(GateRunOutcome outcome)
{
    switch (outcome) {
    case GateRunOutcome::running:
        return "running";
    case GateRunOutcome::green:
        return "green";
    case GateRunOutcome::red:
        return "red";
    case GateRunOutcome::aborted:
        return "aborted";
    case GateRunOutcome::stopped:
        break;
    }
    return "stopped";
}

TestRunOutcome testRunOutcome(const GateRun &run, const std::optional<GateRunTest> &line)
{
    if (line && line->result == TestResult::failed)
        return TestRunOutcome::failed;
    if (line && line->result == TestResult::passed)
        return line->reran ? TestRunOutcome::flaky : TestRunOutcome::passed;
    switch (gateRunOutcome(run)) {
    case GateRunOutcome::running:
        return TestRunOutcome::running;
    case GateRunOutcome::green:
    case GateRunOutcome::red:
        return TestRunOutcome::skipped;
    case GateRunOutcome::aborted:
    case GateRunOutcome::stopped:
        break;
    }
    return TestRunOutcome::stopped;
}

std::string_view outcomeWord(TestRunOutcome outcome)
{
    switch (outcome) {
    case TestRunOutcome::running:
        return "running";
    case TestRunOutcome::passed:
        return "passed";
    case TestRunOutcome::flaky:
        return "flaky";
    case TestRunOutcome::failed:
        return "failed";
    case TestRunOutcome::skipped:
        return "skipped";
    case TestRunOutcome::stopped:
        break;
    }
    return "stopped";
}

} // namespace quorl
