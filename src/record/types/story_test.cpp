#include "record/types/story_test.h"

#include "record/row.h"

namespace quorl {
namespace {

Columns encodeStoryTest(const StoryTest &link)
{
    return {
        {"item_id", sqlUUID(link.itemID)},
        {"test_id", sqlUUID(link.testID)},
        {"selected", sqlBool(link.selected)},
        {"reason", sqlText(link.reason)},
    };
}

StoryTest decodeStoryTest(const Row &row)
{
    const QUuid itemID = row.uuid("item_id");
    const QUuid testID = row.uuid("test_id");
    const bool selected = row.boolean("selected");
    auto reason = row.optionalText("reason");
    return row.stamped(StoryTest(itemID, testID, selected, std::move(reason)));
}

} // namespace

StoryTest::StoryTest(const QUuid &itemID, const QUuid &testID, bool selected, std::optional<std::string> reason)
    : itemID(itemID), testID(testID), selected(selected), reason(std::move(reason))
{
}

const RecordSchema<StoryTest> StoryTest::schema{"story_tests", encodeStoryTest, decodeStoryTest, acceptEveryRecord<StoryTest>};

} // namespace quorl
