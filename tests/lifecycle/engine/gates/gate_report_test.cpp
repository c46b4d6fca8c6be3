#include "lifecycle/engine/gates/gate_outcome.h"
#include "lifecycle/engine/gates/gate_report.h"
#include "record_builders.h"

#include <limits>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

const std::string testedCommit = "1a2b3c4d5e6f708192a3b4c5d6e7f8091a2b3c4d";
const std::string label = "The story gate of \u2018Checkout button\u2019";

GateOutcome::Test entry(std::string name, TestResult result, bool reran = false,
                        std::optional<std::filesystem::path> log = std::nullopt,
                        std::optional<std::string> countedFrom = std::nullopt)
{
    const ProjectTest test = testRecord(std::move(name));
    return {test, GateTestOutcome{test.id, result, std::nullopt, reran}, std::move(log), std::move(countedFrom)};
}

GateOutcome outcome(std::optional<GateResult> result, std::vector<GateOutcome::Test> tests,
                    std::vector<std::string> warnings = {}, std::size_t standing = 0)
{
    GateRun run(GateKind::story, fixedID("51"), testedCommit, GateRequester::developer, Date{}, Date{}, result);
    std::vector<ProjectTest> stand;
    for (std::size_t n = 0; n < standing; ++n)
        stand.push_back(testRecord("stood " + std::to_string(n)));
    return GateOutcome{run, std::move(tests), std::move(stand), std::move(warnings)};
}

TEST(GateReportTest, HeadlinesCountsFlakesFailuresAndWarnings)
{
    const std::string notApproved = "\u2018Login smoke\u2019 is selected but discovered: it was not run and does not count.";
    std::vector<GateOutcome::Test> five;
    for (int n = 0; n < 5; ++n)
        five.push_back(entry("t" + std::to_string(n), TestResult::passed));
    const struct {
        const char *name;
        GateOutcome outcome;
        std::string report;
    } cases[] = {
        {"green with standing tests and a listed warning", outcome(GateResult::green, five, {notApproved}, 2),
         label + " is green on 1a2b3c4 (5 tests; 2 more passed in an earlier run and stand).\n\n- " + notApproved},
        {"one test and nothing else", outcome(GateResult::green, {entry("one", TestResult::passed)}),
         label + " is green on 1a2b3c4 (1 test)."},
        {"every test counted",
         outcome(GateResult::green, {entry("a", TestResult::passed, false, {}, "Cart"),
                                     entry("b", TestResult::passed, false, {}, "Cart"),
                                     entry("c", TestResult::passed, false, {}, "phase 1")}),
         label + " is green on 1a2b3c4 (0 tests; 3 more counted from the story gate on the same tree)."},
        {"red with a logged and an unlogged failure, a flake and the red warning left out",
         outcome(GateResult::red,
                 {entry("Flaky one", TestResult::passed, true), entry("Cart total", TestResult::failed, true, "/l/2.log"),
                  entry("No log", TestResult::failed)},
                 {"Tests red in the story gate: Cart total, No log.", "tests red in the lower case stays"}),
         label + " is red on 1a2b3c4.\n\nFlaky (failed, then passed with no change): Flaky one.\n\nFailing:\n"
                 "- Cart total (log: /l/2.log)\n- No log\n\n- tests red in the lower case stays"},
        {"aborted has no counts", outcome(GateResult::aborted, {entry("a", TestResult::skipped)}),
         label + " is aborted on 1a2b3c4."},
        {"a run without a result is stopped", outcome(std::nullopt, {entry("a", TestResult::passed)}),
         label + " is stopped on 1a2b3c4."},
    };
    for (const auto &each : cases)
        EXPECT_EQ(gateReport(each.outcome, label), each.report) << each.name;

    GateOutcome shortCommit = outcome(GateResult::aborted, {});
    shortCommit.run.commitSHA = "abc";
    EXPECT_EQ(gateReport(shortCommit, "X"), "X is aborted on abc.");
}

TEST(GateReportTest, UnprovedFollowsANotApprovedWarningWhateverTheResult)
{
    const std::string paragraph =
        "\n\nA selected test did not run, so the gate proves less than the plan says. Have the project manager "
        "approve it (message it), or drop it with change_tests and say why; then run the gate again.";
    const std::string retired = "\u2018x\u2019 is selected but retired: it was not run and does not count.";
    EXPECT_EQ(unproved(outcome(GateResult::green, {}, {retired})), paragraph);
    EXPECT_EQ(unproved(outcome(GateResult::red, {}, {"Tests red in the story gate: x.", retired})), paragraph);
    EXPECT_EQ(unproved(outcome(GateResult::green, {}, {"Tests red in the story gate: x."})), std::nullopt);
    EXPECT_EQ(unproved(outcome(GateResult::green, {})), std::nullopt);
}

TEST(GateReportTest, FixTitlesNameThePhaseFromOneOrTheEpic)
{
    const Epic payments = epicRecord("Payments");
    EXPECT_EQ(fixTitle(payments, phaseRecord(payments.id, 0, "Cards")),
              "Fix the red gate of phase 1 of \u2018Payments\u2019");
    EXPECT_EQ(fixTitle(payments, phaseRecord(payments.id, 2, "Refunds")),
              "Fix the red gate of phase 3 of \u2018Payments\u2019");
    EXPECT_EQ(fixTitle(payments, phaseRecord(payments.id, std::numeric_limits<std::int64_t>::max(), "Disputes")),
        "Fix the red gate of phase 9223372036854775807 of \u2018Payments\u2019");
    EXPECT_EQ(fixTitle(payments, std::nullopt), "Fix the red epic gate of \u2018Payments\u2019");
}

TEST(GateReportTest, UnapprovedWarnsOfEachTestNotApprovedInOrder)
{
    const std::vector<ProjectTest> tests{testRecord("b", TestStatus::retired), testRecord("a"),
                                         testRecord("c", TestStatus::discovered)};
    EXPECT_EQ(unapproved(tests),
              (std::vector<std::string>{
                  "\u2018b\u2019 is selected but retired: it was not run and does not count.",
                  "\u2018c\u2019 is selected but discovered: it was not run and does not count."}));
    EXPECT_TRUE(unapproved({testRecord("a")}).empty());
    EXPECT_TRUE(unapproved({}).empty());
}

} // namespace
} // namespace quorl::testing
