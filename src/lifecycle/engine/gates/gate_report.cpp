#include "lifecycle/engine/gates/gate_report.h"

#include "core/text/joined_text.h"
#include "lifecycle/engine/gates/gate_outcome.h"
#include "record/types/epic.h"
#include "record/types/phase.h"
#include "record/vocabulary/position_number.h"
#include "record/vocabulary/run_words.h"

#include <algorithm>

namespace quorl {

namespace {

} // namespace

std::string gateReport(const GateOutcome &outcome, const std::string &label)
{
    std::vector<std::string> flaky;
    std::vector<std::string> failing;
    std::size_t counted = 0;
    for (const GateOutcome::Test &test : outcome.tests) {
        if (test.countedFrom)
            ++counted;
        if (test.outcome.reran && test.outcome.result == TestResult::passed)
            flaky.push_back(test.test.name);
        if (test.outcome.result == TestResult::failed)
            failing.push_back("- " + test.test.name + (test.log ? " (log: " + test.log->string() + ")" : ""));
    }

    std::string report = label + " is " + std::string(outcomeWord(gateRunOutcome(outcome.run))) + " on "
                         + outcome.run.commitSHA.substr(0, 7);
    if (outcome.run.result == GateResult::green) {
        const std::size_t here = outcome.tests.size() - counted;
        std::vector<std::string> counts{std::to_string(here) + (here == 1 ? " test" : " tests")};
        if (counted > 0)
            counts.push_back(std::to_string(counted) + " more counted from the story gate on the same tree");
        if (!outcome.standing.empty())
            counts.push_back(std::to_string(outcome.standing.size()) + " more passed in an earlier run and stand");
        report += " (" + joinedText(counts, "; ") + ").";
    } else {
        report += ".";
    }
    if (!flaky.empty())
        report += "\n\nFlaky (failed, then passed with no change): " + joinedText(flaky, ", ") + ".";
    if (!failing.empty())
        report += "\n\nFailing:\n" + joinedText(failing, "\n");
    std::vector<std::string> listed;
    for (const std::string &warning : outcome.warnings)
        if (!warning.starts_with("Tests red in the"))
            listed.push_back("- " + warning);
    if (!listed.empty())
        report += "\n\n" + joinedText(listed, "\n");
    return report;
}

std::optional<std::string> unproved(const GateOutcome &outcome)
{
    const bool notRun = std::any_of(outcome.warnings.begin(), outcome.warnings.end(), [](const std::string &warning) {
        return warning.find("is selected but") != std::string::npos;
    });
    if (!notRun)
        return std::nullopt;
    return "\n\nA selected test did not run, so the gate proves less than the plan says. Have the project manager "
           "approve it (message it), or drop it with change_tests and say why; then run the gate again.";
}

std::string fixTitle(const Epic &epic, const std::optional<Phase> &phase)
{
    if (!phase)
        return "Fix the red epic gate of \u2018" + epic.title + "\u2019";
    return "Fix the red gate of phase " + std::to_string(positionNumber(phase->position)) + " of \u2018" + epic.title
        + "\u2019";
}

std::vector<std::string> unapproved(const std::vector<ProjectTest> &tests)
{
    std::vector<std::string> warnings;
    for (const ProjectTest &test : tests)
        if (test.status != TestStatus::approved)
            warnings.push_back("\u2018" + test.name + "\u2019 is selected but " + std::string(rawValue(test.status))
                               + ": it was not run and does not count.");
    return warnings;
}

} // namespace quorl
