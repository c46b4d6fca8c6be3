#include "record/types/item_finding.h"

#include "record/types/check.h"
#include "record/row.h"

namespace quorl {
namespace {

Columns encodeItemFinding(const ItemFinding &finding)
{
    return {
        {"item_id", sqlUUID(finding.itemID)},
        {"conversation_id", sqlUUID(finding.conversationID)},
        {"text", SQLValue(finding.text)},
    };
}

ItemFinding decodeItemFinding(const Row &row)
{
    const QUuid itemID = row.uuid("item_id");
    const auto conversationID = row.optionalUUID("conversation_id");
    std::string text = row.text("text");
    return row.stamped(ItemFinding(itemID, conversationID, std::move(text)));
}

// A finding may run over several lines; it only has to say something.
void validateItemFinding(const ItemFinding &finding)
{
    Check::notBlank(finding.text, "A finding");
}

} // namespace

ItemFinding::ItemFinding(const QUuid &itemID, const std::optional<QUuid> &conversationID, std::string text)
    : itemID(itemID), conversationID(conversationID), text(std::move(text))
{
}

const RecordSchema<ItemFinding> ItemFinding::schema{"item_findings", encodeItemFinding, decodeItemFinding, validateItemFinding};

} // namespace quorl
