#pragma once

#include "core/time/date.h"
#include "lifecycle/models/lean_story.h"
#include "record/queries/proof_queries.h"
#include "record/vocabulary/vocabulary_proof.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorl {

class ProjectStore;
class StoreSession;

// How long shows waited for a free slot on one surface, found by replaying
// its shows through its slots in the order they were shown.
namespace SurfaceQueue {

// Seconds each show waited, never negative. A show still queued waits up to
// `now`; a slot frees at the later of its show's start and verdict, never
// while the show has no verdict. Fewer than one slot counts as one.
std::map<QUuid, double> waits(const std::vector<ShowTimes> &shows, std::int64_t slots, Date now);
// "<m> min" under an hour, else the clock's span without seconds.
std::string total(double seconds);

} // namespace SurfaceQueue

// One surface as a tile of the Surfaces page.
struct SurfaceTile {
    QUuid id;
    std::string name;
    SurfaceKind kind = SurfaceKind::browser;
    std::int64_t slots = 1;
    std::int64_t inUse = 0;
    std::vector<LeanStory> showing;
    std::vector<LeanStory> queued;

    bool operator==(const SurfaceTile &) const = default;
};

// The project's surfaces, read whole by one load with one `now`; a failed
// read fails the whole load.
struct SurfacesSnapshot {
    // By name in byte order, then as stored.
    std::vector<SurfaceTile> tiles;
    // "<n> surface(s) · <total> queued this week".
    std::string note;
    // The tiles' kind words once each, in plain character order.
    std::vector<std::string> kinds;

    static constexpr std::int64_t replayedShows = 5000;
    static constexpr std::int64_t weekSeconds = 604800;

    static QCoro::Task<SurfacesSnapshot> load(std::shared_ptr<ProjectStore> store, Date now);
    // A row per show, in the given order, named by the show's id. With
    // chips a row carries the oldest open input about its show; without,
    // none, and the story's own inputs are not looked up.
    static std::vector<LeanStory> lines(StoreSession &session, const std::vector<Show> &shows, bool chips, Date now);

    bool operator==(const SurfacesSnapshot &) const = default;
};

} // namespace quorl
