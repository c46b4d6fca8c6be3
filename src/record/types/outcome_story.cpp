#include "record/types/outcome_story.h"

#include "core/quorl_error.h"
#include "record/types/check.h"
#include "record/row.h"

namespace quorl {
namespace {

Columns encodeOutcomeStory(const OutcomeStory &story)
{
    return {
        {"item_id", sqlUUID(story.itemID)},
        {"position", SQLValue(story.position)},
        {"title", SQLValue(story.title)},
    };
}

OutcomeStory decodeOutcomeStory(const Row &row)
{
    const QUuid itemID = row.uuid("item_id");
    const std::int64_t position = row.integer("position");
    std::string title = row.text("title");
    return row.stamped(OutcomeStory(itemID, position, std::move(title)));
}

void validateOutcomeStory(const OutcomeStory &story)
{
    Check::notBlank(story.title, "An outcome's story");
    Check::oneLine(story.title, "An outcome's story");
    if (story.position < 0)
        throw QuorlError("An outcome's story has a place.");
}

} // namespace

OutcomeStory::OutcomeStory(const QUuid &itemID, std::int64_t position, std::string title)
    : itemID(itemID), position(position), title(std::move(title))
{
}

const RecordSchema<OutcomeStory> OutcomeStory::schema{"outcome_stories", encodeOutcomeStory, decodeOutcomeStory, validateOutcomeStory};

} // namespace quorl
