#pragma once

#include "record/record_schema.h"
#include "record/store_record.h"

#include <QUuid>

namespace quorl {

// A test covers a scope; one live link per pair.
struct TestScope : StoreRecord {
    QUuid testID;
    QUuid scopeID;

    TestScope(const QUuid &testID, const QUuid &scopeID);

    bool operator==(const TestScope &) const = default;

    static const RecordSchema<TestScope> schema;
};

} // namespace quorl
