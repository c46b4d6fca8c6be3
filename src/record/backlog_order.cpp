#include "record/backlog_order.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

namespace quorl {
namespace {

// The clause's CASE: compared byte by byte, and anything else, a null too,
// falls to its ELSE.
int priorityPlace(const SQLValue &priority)
{
    const std::string *text = priority.text();
    if (!text)
        return 3;
    if (*text == "unsorted")
        return 0;
    if (*text == "high")
        return 1;
    if (*text == "normal")
        return 2;
    return 3;
}

struct Place {
    int priority;
    const SQLValue *rank;
    const SQLValue *createdAt;
    std::size_t read;
};

bool comesBefore(const Place &left, const Place &right)
{
    if (left.priority != right.priority)
        return left.priority < right.priority;
    if (const int byRank = compareStored(*left.rank, *right.rank))
        return byRank < 0;
    if (const int byCreation = compareStored(*left.createdAt, *right.createdAt))
        return byCreation < 0;
    return left.read < right.read;
}

} // namespace

void putInBacklogOrder(std::vector<Row> &rows)
{
    if (rows.size() < 2)
        return;
    const Row &first = rows.front();
    const std::size_t priority = first.position("priority");
    const std::size_t rank = first.position("rank");
    const std::size_t createdAt = first.position("created_at");
    std::vector<Place> places;
    places.reserve(rows.size());
    for (std::size_t read = 0; read < rows.size(); ++read) {
        const std::vector<SQLValue> &cells = rows[read].cells();
        places.push_back({priorityPlace(cells[priority]), &cells[rank], &cells[createdAt], read});
    }
    std::sort(places.begin(), places.end(), comesBefore);
    std::vector<Row> sorted;
    sorted.reserve(rows.size());
    for (const Place &place : places)
        sorted.push_back(std::move(rows[place.read]));
    rows = std::move(sorted);
}

} // namespace quorl
