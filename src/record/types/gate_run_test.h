#pragma once

#include "record/record_schema.h"
#include "record/store_record.h"
#include "record/vocabulary/vocabulary_proof.h"

#include <QUuid>

#include <cstdint>
#include <optional>

namespace quorl {

// One test's outcome within a gate run.
struct GateRunTest : StoreRecord {
    QUuid gateRunID;
    QUuid testID;
    TestResult result;
    std::optional<std::int64_t> durationMs;
    // The test ran a second time within this run.
    bool reran;

    GateRunTest(const QUuid &gateRunID, const QUuid &testID, TestResult result, std::optional<std::int64_t> durationMs,
                bool reran);

    bool operator==(const GateRunTest &) const = default;

    static const RecordSchema<GateRunTest> schema;
};

} // namespace quorl
