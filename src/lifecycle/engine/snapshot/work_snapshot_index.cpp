#include "lifecycle/engine/snapshot/work_snapshot_index.h"

#include "lifecycle/engine/snapshot/pool_shared_run.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <iterator>

namespace quorl {

namespace {

std::optional<double> medianOf(const std::vector<StoryEntry> &stories)
{
    std::vector<double> durations;
    for (const StoryEntry &story : stories) {
        if (!story.mergedAt || !story.startedAt)
            continue;
        const double seconds = std::chrono::duration<double>(*story.mergedAt - *story.startedAt).count();
        if (seconds >= 0)
            durations.push_back(seconds);
    }
    if (durations.empty())
        return std::nullopt;
    std::sort(durations.begin(), durations.end());
    // The upper of the two middle values for an even count, never a mean.
    return durations[durations.size() / 2];
}

} // namespace

WorkSnapshotIndex::WorkSnapshotIndex(const WorkSnapshot &snapshot, std::optional<Places> found)
{
    // The parts read the snapshot alone and each fill a member of their
    // own, so free pool threads take some while this thread takes the
    // others: made one after another they were a pause of their own at the
    // end of every load. Places found already are only taken.
    const std::function<void()> parts[] = {
        [&] { epics = found ? std::move(found->epics) : placesByID(snapshot.epics); },
        [&] { stories = found ? std::move(found->stories) : placesByID(snapshot.stories); },
        [&] {
            for (std::size_t at = 0; at < snapshot.stories.size(); ++at) {
                const StoryEntry &story = snapshot.stories[at];
                if (story.column == StoryColumn::planned && story.epicID)
                    plannedByEpic[*story.epicID].push_back(at);
            }
        },
        [&] { medianStorySeconds = medianOf(snapshot.stories); },
    };
    runSharedWithPool(std::size(parts), 1, [&parts](std::size_t part) { parts[part](); });
}

const WorkSnapshotIndex &WorkSnapshotIndexCell::of(const WorkSnapshot &snapshot,
                                                   std::optional<WorkSnapshotIndex::Places> places) const
{
    std::call_once(m_slot->made, [&] {
        m_slot->index = std::make_unique<const WorkSnapshotIndex>(snapshot, std::move(places));
    });
    return *m_slot->index;
}

} // namespace quorl
