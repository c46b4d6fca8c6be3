#include "record/backlog_order.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <utility>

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

struct Place {
    int priority;
    std::int64_t rank;
    Date createdAt;
    std::size_t read;

    bool operator<(const Place &other) const
    {
        return std::tie(priority, rank, createdAt, read)
            < std::tie(other.priority, other.rank, other.createdAt, other.read);
    }
};

} // namespace

void putInBacklogOrder(std::vector<Item> &items)
{
    std::vector<Place> places;
    places.reserve(items.size());
    for (std::size_t read = 0; read < items.size(); ++read) {
        const Item &item = items[read];
        places.push_back({priorityPlace(item.priority), item.rank, item.createdAt, read});
    }
    std::sort(places.begin(), places.end());
    // The items are moved along each cycle of the permutation, so the
    // backlog is never held twice: place k is to take the item read at
    // places[k].read, and a place that has its item is marked as reading
    // its own.
    for (std::size_t start = 0; start < places.size(); ++start) {
        if (places[start].read == start)
            continue;
        Item first = std::move(items[start]);
        std::size_t place = start;
        while (places[place].read != start) {
            const std::size_t from = places[place].read;
            items[place] = std::move(items[from]);
            places[place].read = place;
            place = from;
        }
        items[place] = std::move(first);
        places[place].read = place;
    }
}

} // namespace quorl
