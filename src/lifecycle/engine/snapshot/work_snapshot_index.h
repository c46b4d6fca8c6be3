#pragma once

#include "lifecycle/engine/snapshot/id_map.h"

#include <QUuid>

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace quorl {

struct WorkSnapshot;

// What the board queries look up over and over, worked out once per
// snapshot: each epic and story by id, the planned stories of each epic and
// the median story time, so that a query costs what it returns rather than
// a pass over every story for each epic or story it asks about. Positions
// in the snapshot's own lists.
struct WorkSnapshotIndex {
    // The places of the epics and stories by id, which their ids alone
    // give: the load finds them while the stories' entries are still being
    // built, from what it builds them of.
    struct Places {
        IdMap<std::size_t> epics;
        IdMap<std::size_t> stories;
    };

    // With the places where they were found already.
    explicit WorkSnapshotIndex(const WorkSnapshot &snapshot, std::optional<Places> found = std::nullopt);

    IdMap<std::size_t> epics;
    IdMap<std::size_t> stories;
    // In the stories' order.
    IdMap<std::vector<std::size_t>> plannedByEpic;
    std::optional<double> medianStorySeconds;
};

// The place of each id among `entries`; the first of equal ids is found, as
// a search from the start finds it.
template<typename Entry>
IdMap<std::size_t> placesByID(const std::vector<Entry> &entries)
{
    IdMap<std::size_t> places;
    places.reserve(entries.size());
    for (std::size_t at = 0; at < entries.size(); ++at)
        places.try_emplace(entries[at].id, at);
    return places;
}

// Holds a snapshot's index, made on the first query that needs it (or by
// the load, off the main thread) and then shared by every query of that
// snapshot, on any thread. A copy starts without one, since its lists are
// others and may be changed before they are read; a move takes it along
// with the lists it was made from, whose positions a move keeps. Snapshots
// compare equal whatever their indexes.
class WorkSnapshotIndexCell {
public:
    WorkSnapshotIndexCell() = default;
    WorkSnapshotIndexCell(const WorkSnapshotIndexCell &) {}
    WorkSnapshotIndexCell(WorkSnapshotIndexCell &&other) : m_slot(std::exchange(other.m_slot, std::make_shared<Slot>()))
    {
    }
    WorkSnapshotIndexCell &operator=(const WorkSnapshotIndexCell &other)
    {
        if (this != &other)
            m_slot = std::make_shared<Slot>();
        return *this;
    }
    WorkSnapshotIndexCell &operator=(WorkSnapshotIndexCell &&other)
    {
        if (this != &other)
            m_slot = std::exchange(other.m_slot, std::make_shared<Slot>());
        return *this;
    }
    bool operator==(const WorkSnapshotIndexCell &) const { return true; }

    // Made with `places` where they are given, unless it was made already.
    const WorkSnapshotIndex &of(const WorkSnapshot &snapshot,
                                std::optional<WorkSnapshotIndex::Places> places = std::nullopt) const;

private:
    struct Slot {
        std::once_flag made;
        std::unique_ptr<const WorkSnapshotIndex> index;
    };
    std::shared_ptr<Slot> m_slot = std::make_shared<Slot>();
};

} // namespace quorl
