#include "record/queries/backlog_order.h"

namespace quorl {

int backlogPlace(ItemPriority priority)
{
    switch (priority) {
    case ItemPriority::unsorted:
        return 0;
    case ItemPriority::high:
        return 1;
    case ItemPriority::normal:
        return 2;
    case ItemPriority::low:
        break;
    }
    return 3;
}

std::tuple<int, std::int64_t, Date> backlogKey(const Item &item)
{
    return {backlogPlace(item.priority), item.rank, item.createdAt};
}

} // namespace quorl
