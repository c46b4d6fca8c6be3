#include "record/types/item_scope.h"

#include "record/row.h"

namespace quorl {
namespace {

Columns encodeItemScope(const ItemScope &link)
{
    return {{"item_id", sqlUUID(link.itemID)}, {"scope_id", sqlUUID(link.scopeID)}};
}

ItemScope decodeItemScope(const Row &row)
{
    const QUuid itemID = row.uuid("item_id");
    const QUuid scopeID = row.uuid("scope_id");
    return row.stamped(ItemScope(itemID, scopeID));
}

} // namespace

ItemScope::ItemScope(const QUuid &itemID, const QUuid &scopeID) : itemID(itemID), scopeID(scopeID) {}

const RecordSchema<ItemScope> ItemScope::schema{"item_scopes", encodeItemScope, decodeItemScope, acceptEveryRecord<ItemScope>};

} // namespace quorl
