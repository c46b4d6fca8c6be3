#include "record/types/gate_run.h"
#include "record/types/gate_run_test.h"

#include "record_rows.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace quorl::testing;

GateRun running(GateKind kind = GateKind::story)
{
    return GateRun(kind, QUuid::createUuid(), "abc123", GateRequester::quorl, at("2026-03-04T10:00:00.000Z"));
}

TEST(GateRun, RoundTripsThroughItsRow)
{
    GateRun finished(GateKind::release, QUuid::createUuid(), " abc ", GateRequester::person,
                     at("2026-03-04T10:00:00.000Z"), at("2026-03-04T10:10:00.000Z"), GateResult::aborted,
                     "/tmp/gate.log");
    finished = stampedSample(finished);
    EXPECT_EQ(GateRun::schema.decode(storedRow(finished)), finished);
    EXPECT_FALSE(finished.isRunning());
    const GateRun run = stampedSample(running());
    EXPECT_TRUE(run.isRunning());
    EXPECT_EQ(GateRun::schema.decode(storedRow(run)), run);
    for (const GateKind kind : allCases<GateKind>())
        EXPECT_EQ(storedRow(running(kind)).value("subject_kind"), SQLValue(std::string(rawValue(kind))));
    EXPECT_EQ(encodedColumns(run), (std::vector<std::string>{"kind", "subject_kind", "subject_id", "commit_sha",
                                                              "requested_by", "started_at", "finished_at", "result",
                                                              "log_path"}));
}

TEST(GateRun, DecodingNamesTheBadColumn)
{
    const GateRun release = running(GateKind::release);
    expectDecodingFailures(release, {
                                      {"subject_kind", SQLValue("epic"),
                                       "gate_runs.subject_kind does not match its kind."},
                                      {"subject_kind", SQLValue(), "gate_runs.subject_kind is not present."},
                                      {"commit_sha", SQLValue(1), "gate_runs.commit_sha is not text."},
                                      {"requested_by", SQLValue(), "gate_runs.requested_by is not present."},
                                      {"log_path", SQLValue(1), "gate_runs.log_path is not text."},
                                  });
    const Row mismatchedWithoutStamp = withValue(withValue(storedRow(release), "subject_kind", SQLValue("epic")),
                                                  "updated_at", SQLValue());
    EXPECT_EQ(decodingFailure<GateRun>(mismatchedWithoutStamp), "gate_runs.updated_at is not present.");
}

TEST(GateRun, ValidationAppliesItsRulesInOrder)
{
    const std::string together = "A gate run's finish and result go together.";
    GateRun blank = running();
    blank.commitSHA = " \n ";
    blank.result = GateResult::red;
    GateRun resultOnly = running();
    resultOnly.result = GateResult::green;
    GateRun finishOnly = running();
    finishOnly.finishedAt = at("2026-03-04T10:10:00.000Z");
    GateRun finished = finishOnly;
    finished.result = GateResult::red;
    EXPECT_EQ(refusal(running()), "");
    EXPECT_EQ(refusal(blank), "A gate run's commit cannot be empty.");
    EXPECT_EQ(refusal(resultOnly), together);
    EXPECT_EQ(refusal(finishOnly), together);
    EXPECT_EQ(refusal(finished), "");
}

TEST(GateRunTest, RoundTripsAndAcceptsAnyOutcome)
{
    const GateRunTest timed = stampedSample(GateRunTest(QUuid::createUuid(), QUuid::createUuid(), TestResult::failed,
                                                        1200, true));
    EXPECT_EQ(GateRunTest::schema.decode(storedRow(timed)), timed);
    const GateRunTest untimed = stampedSample(GateRunTest(QUuid(), QUuid(), TestResult::skipped, std::nullopt, false));
    EXPECT_EQ(GateRunTest::schema.decode(storedRow(untimed)), untimed);
    EXPECT_EQ(refusal(GateRunTest(QUuid(), QUuid(), TestResult::passed, -1, true)), "");
    expectDecodingFailures(timed, {
                                    {"duration_ms", SQLValue("12"), "gate_run_tests.duration_ms is not an integer."},
                                    {"reran", SQLValue(2), "gate_run_tests.reran is not a boolean."},
                                    {"result", SQLValue(), "gate_run_tests.result is not present."},
                                });
}

} // namespace
} // namespace quorl
