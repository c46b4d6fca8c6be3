#include "lifecycle/engine/snapshot/work_snapshot_index.h"

#include "lifecycle/engine/snapshot/work_snapshot.h"

#include <algorithm>
#include <chrono>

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

WorkSnapshotIndex::WorkSnapshotIndex(const WorkSnapshot &snapshot)
    : medianStorySeconds(medianOf(snapshot.stories))
{
    // The first of equal ids is found, as a search from the start finds it.
    epics.reserve(snapshot.epics.size());
    for (std::size_t at = 0; at < snapshot.epics.size(); ++at)
        epics.try_emplace(snapshot.epics[at].id, at);
    stories.reserve(snapshot.stories.size());
    for (std::size_t at = 0; at < snapshot.stories.size(); ++at) {
        const StoryEntry &story = snapshot.stories[at];
        stories.try_emplace(story.id, at);
        if (story.column == StoryColumn::planned && story.epicID)
            plannedByEpic[*story.epicID].push_back(at);
    }
}

const WorkSnapshotIndex &WorkSnapshotIndexCell::of(const WorkSnapshot &snapshot) const
{
    std::call_once(m_slot->made, [&] { m_slot->index = std::make_unique<const WorkSnapshotIndex>(snapshot); });
    return *m_slot->index;
}

} // namespace quorl
