#pragma once

#include "core/time/date.h"
#include "lifecycle/models/lean_story.h"
#include "lifecycle/views/work/runs_pane.h"
#include "record/setup/surface.h"
#include "widgets/text/lifecycle_fact.h"

#include <QCoro/QCoroTask>
#include <QUuid>

#include <memory>
#include <optional>
#include <vector>

namespace quorl {

class BrowserCatalog;
class ProjectStore;

// One surface as its popout shows it, read whole from the record by one
// load with one `now`.
struct SurfaceDetail {
    Surface surface;
    std::vector<LifecycleFact> facts;
    // The shows in its slots, each with the oldest open input about it.
    std::vector<LeanStory> showing;
    // The shows waiting for a slot, never with an input.
    std::vector<LeanStory> queued;
    // Its latest shows, newest first.
    std::vector<LifecycleRunLine> shows;

    static constexpr std::int64_t shownLines = 50;

    // Fails with the store's missing-record error for a missing or retired
    // surface, with "A show names a story the record does not have." or
    // "A show names a missing subtask.", and with any failed read.
    // `catalog` names the surface's browser; it is read on the main thread.
    static QCoro::Task<SurfaceDetail> load(QUuid surface, std::shared_ptr<ProjectStore> store, Date now,
                                           const BrowserCatalog &catalog);

    bool operator==(const SurfaceDetail &) const = default;
};

// The label of a surface's target for its kind: "Device", "Runtime" or "URL".
const char *surfaceTargetLabel(SurfaceKind kind);
// A verdict's word and tone on a run line; no verdict is "waiting".
LifecycleRunLine::Tone showTone(const std::optional<ShowVerdict> &verdict);
std::string showResult(const std::optional<ShowVerdict> &verdict);

} // namespace quorl
