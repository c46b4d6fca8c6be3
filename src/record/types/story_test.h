#pragma once

#include "record/record_schema.h"
#include "record/store_record.h"

#include <QUuid>

#include <optional>
#include <string>

namespace quorl {

// A test chosen for a story's gate, or taken off it, with the reason.
struct StoryTest : StoreRecord {
    QUuid itemID;
    QUuid testID;
    // False: the test was taken off the story.
    bool selected;
    std::optional<std::string> reason;

    StoryTest(const QUuid &itemID, const QUuid &testID, bool selected, std::optional<std::string> reason);

    bool operator==(const StoryTest &) const = default;

    static const RecordSchema<StoryTest> schema;
};

} // namespace quorl
