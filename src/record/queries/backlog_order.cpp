#include "record/queries/backlog_order.h"

namespace quorl {
namespace {

// The clause's CASE.
int priorityPlace(ItemPriority priority)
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

} // namespace

std::tuple<int, std::int64_t, Date> backlogKey(const Item &item)
{
    return {priorityPlace(item.priority), item.rank, item.createdAt};
}

} // namespace quorl
