#include "lifecycle/models/surfaces_snapshot.h"

#include "lifecycle/models/lifecycle_clock.h"
#include "record/project_store.h"
#include "record/queries/person_queries.h"
#include "record/queries/proof_queries.h"
#include "record/store_enum.h"

#include <algorithm>
#include <set>

namespace quorl {

std::map<QUuid, double> SurfaceQueue::waits(const std::vector<Show> &shows, std::int64_t slots, Date now)
{
    std::vector<const Show *> order;
    order.reserve(shows.size());
    for (const Show &show : shows)
        order.push_back(&show);
    std::stable_sort(order.begin(), order.end(), [](const Show *a, const Show *b) { return a->shownAt < b->shownAt; });
    const std::size_t capacity = std::size_t(std::max<std::int64_t>(slots, 1));
    // The time each busy slot frees up; max() stands for never.
    std::vector<Date> busy;
    std::map<QUuid, double> result;
    for (const Show *show : order) {
        const Date arrival = show->shownAt;
        Date start = arrival;
        if (busy.size() >= capacity) {
            const auto earliest = std::min_element(busy.begin(), busy.end());
            start = std::max(*earliest, arrival);
            busy.erase(earliest);
        }
        result[show->id] = std::max(0.0, LifecycleClock::seconds(arrival, std::min(now, start)));
        const bool frees = start <= now && show->verdictAt;
        busy.push_back(frees ? std::max(start, *show->verdictAt) : Date::max());
    }
    return result;
}

std::string SurfaceQueue::total(double seconds)
{
    if (seconds < 3600)
        return std::to_string(std::int64_t(std::max(0.0, seconds) / 60)) + " min";
    return LifecycleClock::span(seconds, false);
}

std::vector<LeanStory> SurfacesSnapshot::lines(StoreSession &session, const std::vector<Show> &shows, bool chips,
                                               Date now)
{
    std::vector<LeanStory> rows;
    rows.reserve(shows.size());
    for (const Show &show : shows) {
        std::optional<Input> input;
        if (chips) {
            std::vector<Input> open = inputsAbout(session, show.id, true);
            if (!open.empty())
                input = std::move(open.front());
        }
        rows.push_back(LeanStories::read(session, show.storyID, show.id, LeanStories::InputChoice(input), now));
    }
    return rows;
}

namespace {

SurfacesSnapshot readSurfacesSnapshot(StoreSession &session, Date now)
{
    SurfacesSnapshot snapshot;
    const Date weekStart = now - std::chrono::seconds(SurfacesSnapshot::weekSeconds);
    double queued = 0;
    std::set<std::string> kinds;
    for (const SurfaceLoad &load : surfaceLoads(session)) {
        const std::vector<Show> latest = showsOnSurface(session, load.surface.id, SurfacesSnapshot::replayedShows);
        const std::map<QUuid, double> waits = SurfaceQueue::waits(latest, load.surface.slots, now);
        for (const Show &show : latest) {
            if (show.shownAt < weekStart)
                continue;
            const auto wait = waits.find(show.id);
            queued += wait == waits.end() ? 0 : wait->second;
        }
        SurfaceTile tile;
        tile.id = load.surface.id;
        tile.name = load.surface.name;
        tile.kind = load.surface.kind;
        tile.slots = load.surface.slots;
        tile.inUse = load.slotsInUse();
        tile.showing = SurfacesSnapshot::lines(session, load.showing, true, now);
        tile.queued = SurfacesSnapshot::lines(session, load.queued, false, now);
        kinds.insert(std::string(rawValue(tile.kind)));
        snapshot.tiles.push_back(std::move(tile));
    }
    const std::size_t count = snapshot.tiles.size();
    snapshot.note = std::to_string(count) + " surface" + (count == 1 ? "" : "s") + " \u00b7 " +
                    SurfaceQueue::total(queued) + " queued this week";
    snapshot.kinds.assign(kinds.begin(), kinds.end());
    return snapshot;
}

} // namespace

QCoro::Task<SurfacesSnapshot> SurfacesSnapshot::load(std::shared_ptr<ProjectStore> store, Date now)
{
    auto reading = store->perform([now](StoreSession &session) { return readSurfacesSnapshot(session, now); });
    co_return co_await std::move(reading);
}

} // namespace quorl
