#pragma once

#include "record_testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quorl::testing {

// A record as the store hands it back: stamped, as a stored row would be.
template<typename T>
T stampedSample(T record)
{
    record.createdAt = at("2026-03-01T08:00:00.000Z");
    record.updatedAt = at("2026-03-02T09:30:00.250Z");
    return record;
}

// One column of a record's row changed to a stored value, and the sentence
// with which decoding the row then fails.
struct BadColumn {
    std::string column;
    SQLValue stored;
    std::string expected;
};

template<typename T>
void expectDecodingFailures(const T &record, const std::vector<BadColumn> &cases)
{
    const Row row = storedRow(record);
    for (const BadColumn &c : cases)
        EXPECT_EQ(decodingFailure<T>(withValue(row, c.column, c.stored)), c.expected) << c.column;
}

} // namespace quorl::testing
