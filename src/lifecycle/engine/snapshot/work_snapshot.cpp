#include "lifecycle/engine/snapshot/work_snapshot.h"

#include "lifecycle/engine/snapshot/pool_shared_run.h"
#include "record/vocabulary/stage_bar_text.h"

#include <algorithm>
#include <atomic>

namespace quorl {

std::optional<EpicColumn> epicColumnFromRaw(std::int64_t raw)
{
    if (raw < 0 || raw > 4)
        return std::nullopt;
    return EpicColumn(raw);
}

std::optional<StoryColumn> storyColumnFromRaw(std::int64_t raw)
{
    if (raw < 0 || raw > 6)
        return std::nullopt;
    return StoryColumn(raw);
}

const std::vector<EpicColumn> &allEpicColumns()
{
    static const std::vector<EpicColumn> all{EpicColumn::proposals, EpicColumn::queued, EpicColumn::inProgress,
                                             EpicColumn::retro, EpicColumn::history};
    return all;
}

const std::vector<StoryColumn> &allStoryColumns()
{
    static const std::vector<StoryColumn> all{StoryColumn::unallocated, StoryColumn::planned, StoryColumn::next,
                                              StoryColumn::inProgress,  StoryColumn::done,    StoryColumn::history,
                                              StoryColumn::proposed};
    return all;
}

const std::vector<StoryStatus> &allStoryStatuses()
{
    static const std::vector<StoryStatus> all{StoryStatus::upcoming, StoryStatus::held,     StoryStatus::working,
                                              StoryStatus::background, StoryStatus::question, StoryStatus::review,
                                              StoryStatus::failed,   StoryStatus::idle,     StoryStatus::finished};
    return all;
}

bool WorkSnapshot::saysTheSame(const WorkSnapshot &other) const
{
    if (tonightAt != other.tonightAt || epics.size() != other.epics.size() || stories.size() != other.stories.size())
        return false;
    // The epics and then the stories, by their places in one count, in runs
    // long enough that sharing them costs little beside comparing them;
    // once an entry differs, the rest are passed over.
    std::atomic<bool> differ{false};
    runSharedWithPool(epics.size() + stories.size(), 256, [&](std::size_t place) {
        if (differ.load(std::memory_order_relaxed))
            return;
        const bool same = place < epics.size() ? epics[place] == other.epics[place]
                                               : stories[place - epics.size()] == other.stories[place - epics.size()];
        if (!same)
            differ.store(true, std::memory_order_relaxed);
    });
    return !differ.load();
}

bool underway(StoryStatus status)
{
    return status != StoryStatus::upcoming && status != StoryStatus::held && status != StoryStatus::finished;
}

EpicReleasePointer EpicReleasePointer::inRelease(const QUuid &release, std::string version)
{
    return {Case::inRelease, release, std::move(version)};
}

EpicReleasePointer EpicReleasePointer::released(const QUuid &release, std::string version)
{
    return {Case::released, release, std::move(version)};
}

std::optional<double> WorkSnapshot::seconds(const std::vector<TestEntry> &tests)
{
    std::optional<std::int64_t> milliseconds;
    for (const TestEntry &test : tests)
        if (test.expectedMs)
            milliseconds = milliseconds.value_or(0) + *test.expectedMs;
    if (!milliseconds)
        return std::nullopt;
    return double(*milliseconds) / 1000.0;
}

std::optional<StoryNotStarted> StoryEntry::notStarted() const
{
    if (developerConversationID || merged())
        return std::nullopt;
    return held ? StoryNotStarted::held : StoryNotStarted::ready;
}

StoryStatus StoryEntry::status() const
{
    if (merged())
        return StoryStatus::finished;
    if (const auto waiting = notStarted())
        return *waiting == StoryNotStarted::ready ? StoryStatus::upcoming : StoryStatus::held;
    // An input that cannot wait outranks a failed segment and running
    // agents; a question that can wait only decides at the end.
    if (chip && !chip->soon)
        return chip->kind == InputKind::look || chip->kind == InputKind::direction ? StoryStatus::review
                                                                                   : StoryStatus::question;
    const auto anyIn = [this](SegmentState state) {
        return std::any_of(segments.begin(), segments.end(),
                           [state](const StageSegment &segment) { return segment.state == state; });
    };
    if (anyIn(SegmentState::failed))
        return StoryStatus::failed;
    if (agentWorking)
        return StoryStatus::working;
    if (backgroundWork || anyIn(SegmentState::running))
        return StoryStatus::background;
    return chip ? StoryStatus::question : StoryStatus::idle;
}

std::vector<std::string> StoryEntry::parts() const
{
    std::vector<std::string> names;
    for (const SubtaskEntry &subtask : subtasks)
        names.push_back(subtask.what);
    return names;
}

std::vector<CardLine> StoryEntry::subtaskLines() const
{
    const bool started = !notStarted();
    std::vector<CardLine> lines;
    for (const SubtaskEntry &subtask : subtasks) {
        std::string stage;
        if (subtask.signedOffAt)
            stage = "Approved";
        else if (subtask.waiting == InputKind::direction)
            stage = "Your direction";
        else if (subtask.waiting)
            stage = "Your look";
        else if (subtask.focus && started)
            stage = "Next";
        lines.push_back({subtask.id, subtask.what, std::move(stage), subtask.signedOffAt.has_value(),
                         !subtask.signedOffAt && subtask.waiting});
    }
    return lines;
}

CardLine WorkSnapshot::storyLine(const StoryEntry &story)
{
    return {story.id, story.title, story.merged() ? "Merged" : StageBarText::shortText(story.segments), story.merged(),
            false};
}

std::vector<CardLine> WorkSnapshot::storyLines(const EpicEntry &epic) const
{
    std::vector<CardLine> lines;
    // Read in place: a copy of a story costs more than its line.
    for (const QUuid &id : epic.stories)
        if (const StoryEntry *story = this->story(id))
            lines.push_back(storyLine(*story));
    return lines;
}

} // namespace quorl
