#include "record/setup/test_scope.h"

#include "record/row.h"

namespace quorl {
namespace {

Columns encodeTestScope(const TestScope &link)
{
    return {{"test_id", sqlUUID(link.testID)}, {"scope_id", sqlUUID(link.scopeID)}};
}

TestScope decodeTestScope(const Row &row)
{
    const QUuid testID = row.uuid("test_id");
    const QUuid scopeID = row.uuid("scope_id");
    return row.stamped(TestScope(testID, scopeID));
}

} // namespace

TestScope::TestScope(const QUuid &testID, const QUuid &scopeID) : testID(testID), scopeID(scopeID) {}

const RecordSchema<TestScope> TestScope::schema{"test_scopes", encodeTestScope, decodeTestScope, acceptEveryRecord<TestScope>};

} // namespace quorl
