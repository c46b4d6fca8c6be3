#include "record/types/gate_run_test.h"

#include "record/row.h"

namespace quorl {
namespace {

Columns encodeGateRunTest(const GateRunTest &outcome)
{
    return {
        {"gate_run_id", sqlUUID(outcome.gateRunID)},
        {"test_id", sqlUUID(outcome.testID)},
        {"result", sql(outcome.result)},
        {"duration_ms", sqlInteger(outcome.durationMs)},
        {"reran", sqlBool(outcome.reran)},
    };
}

GateRunTest decodeGateRunTest(const Row &row)
{
    const QUuid gateRunID = row.uuid("gate_run_id");
    const QUuid testID = row.uuid("test_id");
    const auto result = row.requiredEnum<TestResult>("result");
    const auto durationMs = row.optionalInteger("duration_ms");
    const bool reran = row.boolean("reran");
    return row.stamped(GateRunTest(gateRunID, testID, result, durationMs, reran));
}

} // namespace

GateRunTest::GateRunTest(const QUuid &gateRunID, const QUuid &testID, TestResult result,
                         std::optional<std::int64_t> durationMs, bool reran)
    : gateRunID(gateRunID), testID(testID), result(result), durationMs(durationMs), reran(reran)
{
}

const RecordSchema<GateRunTest> GateRunTest::schema{"gate_run_tests", encodeGateRunTest, decodeGateRunTest,
                                                    acceptEveryRecord<GateRunTest>};

} // namespace quorl
