#include "lifecycle/models/surfaces_snapshot.h"

#include "lifecycle/engine/snapshot/record_read_beside.h"
#include "lifecycle/models/lifecycle_clock.h"
#include "record/project_store.h"
#include "record/queries/person_queries.h"
#include "record/queries/proof_queries.h"
#include "record/store_enum.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <set>
#include <span>

namespace quorl {

std::map<QUuid, double> SurfaceQueue::waits(const std::vector<ShowTimes> &shows, std::int64_t slots, Date now)
{
    std::vector<const ShowTimes *> order;
    order.reserve(shows.size());
    for (const ShowTimes &show : shows)
        order.push_back(&show);
    std::stable_sort(order.begin(), order.end(),
                     [](const ShowTimes *a, const ShowTimes *b) { return a->shownAt < b->shownAt; });
    const std::size_t capacity = std::size_t(std::max<std::int64_t>(slots, 1));
    // The time each busy slot frees up; max() stands for never.
    std::vector<Date> busy;
    std::map<QUuid, double> result;
    for (const ShowTimes *show : order) {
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

namespace {

// The asks of the rows of `shows`, with their inputs looked up when the
// rows carry chips.
void askSurfaceLines(StoreSession &session, std::span<const WaitingShow> shows, bool chips,
                     std::vector<LeanStories::Wanted> &wanted)
{
    for (const WaitingShow &show : shows) {
        std::optional<Input> input;
        if (chips) {
            std::vector<Input> open = inputsAbout(session, show.id, true);
            if (!open.empty())
                input = std::move(open.front());
        }
        wanted.push_back({show.storyID, show.id, LeanStories::InputChoice(std::move(input))});
    }
}

} // namespace

std::vector<LeanStory> SurfacesSnapshot::lines(StoreSession &session, const std::vector<Show> &shows, bool chips,
                                               Date now)
{
    std::vector<WaitingShow> rows;
    rows.reserve(shows.size());
    for (const Show &show : shows)
        rows.push_back(WaitingShow::of(show));
    std::vector<LeanStories::Wanted> wanted;
    wanted.reserve(shows.size());
    askSurfaceLines(session, rows, chips, wanted);
    return LeanStories::readNamed(session, wanted, now);
}

namespace {

// What one surface's tile reads before its rows: the seconds its shows of
// this week waited, and the rows its waiting shows ask.
struct SurfaceAsks {
    double waitedThisWeek = 0;
    std::size_t showing = 0;
    std::size_t queued = 0;
    std::vector<LeanStories::Wanted> wanted;
};

void readSurfaceWaits(StoreSession &session, const Surface &surface, Date now, SurfaceAsks &asks)
{
    const Date weekStart = now - std::chrono::seconds(SurfacesSnapshot::weekSeconds);
    // Only the times of a long history are read to replay it.
    const std::vector<ShowTimes> latest = showTimesOnSurface(session, surface.id, SurfacesSnapshot::replayedShows);
    const std::map<QUuid, double> waits = SurfaceQueue::waits(latest, surface.slots, now);
    for (const ShowTimes &show : latest) {
        if (show.shownAt < weekStart)
            continue;
        if (const auto wait = waits.find(show.id); wait != waits.end())
            asks.waitedThisWeek += wait->second;
    }
}

void readSurfaceAsks(StoreSession &session, const Surface &surface, SurfaceAsks &asks)
{
    // Of the waiting shows, only which story each is of: the rows read
    // every story whole.
    const std::vector<WaitingShow> waiting = waitingShowsOnSurface(session, surface.id);
    asks.showing = SurfaceLoad::held(surface.slots, waiting.size());
    asks.queued = waiting.size() - asks.showing;
    asks.wanted.reserve(waiting.size());
    askSurfaceLines(session, std::span(waiting).first(asks.showing), true, asks.wanted);
    askSurfaceLines(session, std::span(waiting).subspan(asks.showing), false, asks.wanted);
}

SurfacesSnapshot readSurfacesSnapshot(StoreSession &session, RecordReadBeside *beside, Date now)
{
    const std::vector<Surface> surfaces = surfacesByName(session);
    // Each surface's replay of its show times and its waiting shows are
    // two parts, read on the connections beside at once.
    std::vector<SurfaceAsks> asks(surfaces.size());
    RecordReadBeside::readParts(session, beside, 2 * surfaces.size(), [&](StoreSession &reading, std::size_t part) {
        const Surface &surface = surfaces[part / 2];
        if (part % 2 == 0)
            readSurfaceWaits(reading, surface, now, asks[part / 2]);
        else
            readSurfaceAsks(reading, surface, asks[part / 2]);
    });
    SurfacesSnapshot snapshot;
    double queued = 0;
    std::set<std::string> kinds;
    // Every tile's rows are read together: a story showing on several
    // surfaces is read once, and all warnings with one look at the history.
    std::vector<LeanStories::Wanted> wanted;
    for (std::size_t index = 0; index < surfaces.size(); ++index) {
        const Surface &surface = surfaces[index];
        queued += asks[index].waitedThisWeek;
        SurfaceTile tile;
        tile.id = surface.id;
        tile.name = surface.name;
        tile.kind = surface.kind;
        tile.slots = surface.slots;
        tile.inUse = std::int64_t(asks[index].showing);
        std::move(asks[index].wanted.begin(), asks[index].wanted.end(), std::back_inserter(wanted));
        kinds.insert(std::string(rawValue(tile.kind)));
        snapshot.tiles.push_back(std::move(tile));
    }
    std::vector<LeanStory> rows = LeanStories::readNamed(session, wanted, now, beside);
    auto next = rows.begin();
    for (std::size_t index = 0; index < surfaces.size(); ++index) {
        SurfaceTile &tile = snapshot.tiles[index];
        const auto showingEnd = next + std::ptrdiff_t(asks[index].showing);
        tile.showing.assign(std::make_move_iterator(next), std::make_move_iterator(showingEnd));
        next = showingEnd + std::ptrdiff_t(asks[index].queued);
        tile.queued.assign(std::make_move_iterator(showingEnd), std::make_move_iterator(next));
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
    // One read of one state around the whole snapshot: its many statements
    // then take the database's lock once, and all see the same record. The
    // connections beside the session's read the same state, and the tiles'
    // many story rows on all of them at once.
    auto reading = store->perform([now](StoreSession &session) {
        if (const std::unique_ptr<RecordReadBeside> beside
            = RecordReadBeside::open(session, RecordReadBeside::sharedConnections() - 1))
            return readSurfacesSnapshot(session, beside.get(), now);
        return session.reading([&session, now] { return readSurfacesSnapshot(session, nullptr, now); });
    });
    co_return co_await std::move(reading);
}

} // namespace quorl
