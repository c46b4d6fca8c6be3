#include "lifecycle/engine/snapshot/work_snapshot.h"

#include "conversations/conversation_time.h"
#include "lifecycle/engine/snapshot/id_map.h"
#include "record/vocabulary/position_number.h"

#include <QTimeZone>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <set>

namespace quorl {

namespace {

constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
const std::string middleDot = " \u00B7 ";
// The columns of the story list, in its order.
constexpr std::array listedStoryColumns{StoryColumn::inProgress, StoryColumn::next, StoryColumn::planned,
                                        StoryColumn::done, StoryColumn::unallocated};

template<typename Entry, typename Keep>
std::vector<Entry> filtered(const std::vector<Entry> &entries, Keep keep)
{
    std::vector<Entry> kept;
    std::copy_if(entries.begin(), entries.end(), std::back_inserter(kept), keep);
    return kept;
}

// Each entry's key is worked out once, not at every comparison: some keys
// look the entry's epic up.
template<typename Entry, typename Key>
void sortBy(std::vector<Entry> &entries, Key key)
{
    using Sorted = decltype(key(entries.front()));
    std::vector<std::pair<Sorted, std::size_t>> keyed;
    for (std::size_t index = 0; index < entries.size(); ++index)
        keyed.emplace_back(key(entries[index]), index);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<Entry> sorted;
    for (const auto &each : keyed)
        sorted.push_back(std::move(entries[each.second]));
    entries = std::move(sorted);
}

std::chrono::system_clock::rep ticks(Date date)
{
    return date.time_since_epoch().count();
}

std::string phaseText(std::int64_t position)
{
    return " \u00B7 phase " + std::to_string(positionNumber(position));
}

std::vector<const StoryEntry *> storiesNamed(const WorkSnapshot &snapshot, const std::vector<QUuid> &ids)
{
    std::vector<const StoryEntry *> found;
    for (const QUuid &id : ids)
        if (const StoryEntry *entry = snapshot.story(id))
            found.push_back(entry);
    return found;
}

// What the expected start of a queued epic reads at every epic ahead of
// it: the median story time and the epics' stories, both from the
// snapshot's index.
class QueueClock {
public:
    explicit QueueClock(const WorkSnapshot &snapshot) : m_snapshot(snapshot), m_median(snapshot.medianStorySeconds()) {}

    std::optional<double> remainingSeconds(const EpicEntry &epic) const;
    std::optional<std::string> expectedStart(const EpicEntry &epic) const;

private:
    const WorkSnapshot &m_snapshot;
    std::optional<double> m_median;
    // Asked of the system once for all the epics of a queue, as each ask
    // makes the zone anew.
    mutable std::optional<QTimeZone> m_zone;
};

// The epic `epic` waits for, in place: the queue's headings and expected
// starts walk these chains for every queued epic, and a copy of each epic
// on the way cost more than the walk.
const EpicEntry *epicAhead(const WorkSnapshot &snapshot, const EpicEntry &epic)
{
    if (epic.column != EpicColumn::queued || epic.tonight || !epic.startsAfter)
        return nullptr;
    const EpicEntry *found = snapshot.epic(*epic.startsAfter);
    if (!found || found->releasedAt)
        return nullptr;
    return found;
}

} // namespace

const EpicEntry *WorkSnapshot::epic(const QUuid &id) const
{
    const WorkSnapshotIndex &found = index.of(*this);
    const auto at = found.epics.find(id);
    return at == found.epics.end() ? nullptr : &epics[at->second];
}

const StoryEntry *WorkSnapshot::story(const QUuid &id) const
{
    const WorkSnapshotIndex &found = index.of(*this);
    const auto at = found.stories.find(id);
    return at == found.stories.end() ? nullptr : &stories[at->second];
}

template<typename Entry>
static std::vector<Entry> copied(const std::vector<const Entry *> &entries)
{
    std::vector<Entry> copies;
    copies.reserve(entries.size());
    for (const Entry *entry : entries)
        copies.push_back(*entry);
    return copies;
}

// The epics of the column, in place and in the list's order.
static std::vector<const EpicEntry *> epicsOfColumn(const std::vector<EpicEntry> &epics, EpicColumn column)
{
    std::vector<const EpicEntry *> kept;
    for (const EpicEntry &epic : epics)
        if (epic.column == column)
            kept.push_back(&epic);
    return kept;
}

std::vector<StoryEntry> WorkSnapshot::storiesOf(const PhaseEntry &phase) const
{
    return copied(storiesNamed(*this, phase.stories));
}

std::vector<StoryEntry> WorkSnapshot::storiesOf(const EpicEntry &epic) const
{
    return copied(storiesNamed(*this, epic.stories));
}

std::optional<std::string> WorkSnapshot::place(const StoryEntry &story) const
{
    const EpicEntry *found = story.epicID ? epic(*story.epicID) : nullptr;
    if (!found)
        return std::nullopt;
    return found->title + (story.phase ? phaseText(*story.phase) : std::string());
}

std::vector<StoryEntry> WorkSnapshot::storiesIn(StoryColumn column) const
{
    if (column == StoryColumn::planned) {
        std::vector<StoryEntry> planned;
        for (StoryGroup &group : plannedGroups())
            planned.insert(planned.end(), std::make_move_iterator(group.stories.begin()),
                           std::make_move_iterator(group.stories.end()));
        return planned;
    }
    std::vector<StoryEntry> kept = filtered(stories, [column](const StoryEntry &story) { return story.column == column; });
    switch (column) {
    case StoryColumn::next:
    case StoryColumn::inProgress:
    case StoryColumn::done:
        // Stories of the epic in progress first, then of the queued epics
        // by queue order, then of epics without one, then outside epics;
        // within an epic by phase and plan.
        sortBy(kept, [this](const StoryEntry &story) {
            const EpicEntry *found = story.epicID ? epic(*story.epicID) : nullptr;
            if (!found)
                return std::array<std::int64_t, 4>{1, 0, 0, story.priorityOrder};
            const std::int64_t rank
                = found->column == EpicColumn::inProgress ? -1 : found->queueOrder.value_or(largest);
            return std::array<std::int64_t, 4>{0, rank, story.phase.value_or(0),
                                               story.planOrder.value_or(story.priorityOrder)};
        });
        break;
    default:
        sortBy(kept, [](const StoryEntry &story) { return story.priorityOrder; });
        break;
    }
    return kept;
}

std::vector<EpicEntry> WorkSnapshot::epicsIn(EpicColumn column) const
{
    return copied(epicEntriesIn(column));
}

std::vector<const EpicEntry *> WorkSnapshot::epicEntriesIn(EpicColumn column) const
{
    if (column == EpicColumn::queued)
        return queuedEntries();
    std::vector<const EpicEntry *> kept = epicsOfColumn(epics, column);
    if (column == EpicColumn::history) {
        // Latest ready first; an epic never ready counts as the distant
        // past.
        sortBy(kept, [](const EpicEntry *epic) {
            return epic->readyAt ? -ticks(*epic->readyAt) : std::numeric_limits<std::chrono::system_clock::rep>::max();
        });
    } else {
        sortBy(kept, [](const EpicEntry *epic) { return ticks(epic->createdAt); });
    }
    return kept;
}

std::vector<EpicEntry> WorkSnapshot::queued() const
{
    return copied(queuedEntries());
}

std::vector<const EpicEntry *> WorkSnapshot::queuedEntries() const
{
    std::vector<const EpicEntry *> kept = epicsOfColumn(epics, EpicColumn::queued);
    sortBy(kept, [](const EpicEntry *epic) {
        // Without a build start an epic counts as starting in the distant
        // future.
        return std::pair(epic->queueOrder.value_or(largest),
                         epic->buildStartedAt ? ticks(*epic->buildStartedAt)
                                              : std::numeric_limits<std::chrono::system_clock::rep>::max());
    });
    return kept;
}

std::vector<EpicEntry> WorkSnapshot::epicsInProgress() const
{
    return copied(epicsOfColumn(epics, EpicColumn::inProgress));
}

std::vector<StoryEntry> WorkSnapshot::storyList() const
{
    std::vector<StoryEntry> list;
    for (StoryColumn column : listedStoryColumns) {
        std::vector<StoryEntry> part = storiesIn(column);
        list.insert(list.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    }
    return list;
}

std::vector<const StoryEntry *> WorkSnapshot::outsideEpicEntries() const
{
    // The story list's stories of no epic, without working out the planned
    // column, whose groups hold only stories of epics, and its queue
    // estimates: in every other column a story of no epic comes after
    // those of epics, by its priority alone. The stories are gone through
    // once and dealt out to their columns: a pass for each column walked
    // fifty thousand entries five times on the main thread.
    std::array<std::vector<const StoryEntry *>, listedStoryColumns.size()> byColumn;
    for (const StoryEntry &story : stories) {
        if (story.epicID || story.column == StoryColumn::planned)
            continue;
        const auto listed = std::find(listedStoryColumns.begin(), listedStoryColumns.end(), story.column);
        if (listed != listedStoryColumns.end())
            byColumn[std::size_t(listed - listedStoryColumns.begin())].push_back(&story);
    }
    std::vector<const StoryEntry *> list;
    for (std::vector<const StoryEntry *> &column : byColumn) {
        std::stable_sort(column.begin(), column.end(), [](const StoryEntry *a, const StoryEntry *b) {
            return a->priorityOrder < b->priorityOrder;
        });
        list.insert(list.end(), column.begin(), column.end());
    }
    return list;
}

// Whether a story goes in tonight's batch, with the epics going tonight
// found once rather than once for each story, and kept by hash: an ordered
// set compared whole ids at every step for every planned story.
static auto goesTonight(const std::vector<EpicEntry> &epics)
{
    IdSet tonightEpics;
    for (const EpicEntry &entry : epics)
        if (entry.tonight)
            tonightEpics.insert(entry.id);
    return [tonightEpics = std::move(tonightEpics)](const StoryEntry &story) {
        if (story.column == StoryColumn::unallocated)
            return story.readyTonight;
        return story.column == StoryColumn::planned && story.epicID && tonightEpics.contains(*story.epicID);
    };
}

std::vector<const StoryEntry *> WorkSnapshot::tonightEntries() const
{
    const auto goes = goesTonight(epics);
    std::vector<const StoryEntry *> kept;
    for (const StoryEntry &story : stories)
        if (goes(story))
            kept.push_back(&story);
    return kept;
}

std::optional<std::string> WorkSnapshot::tonightNote() const
{
    // Counted in place: the stories themselves are not wanted here.
    const auto count = std::size_t(std::count_if(stories.begin(), stories.end(), goesTonight(epics)));
    if (count == 0)
        return std::nullopt;
    std::string note = "Tonight";
    if (tonightAt)
        note += middleDot + *tonightAt;
    return note + middleDot + std::to_string(count) + (count == 1 ? " story" : " stories");
}

std::vector<StoryEntry> WorkSnapshot::history() const
{
    std::vector<StoryEntry> kept;
    for (const StoryEntry *story : historyEntries())
        kept.push_back(*story);
    return kept;
}

std::vector<const StoryEntry *> WorkSnapshot::historyEntries(const std::function<bool(const StoryEntry &)> &keep) const
{
    // Kept before they are sorted: a stable sort of the kept ones orders
    // them as they stand in the sorted whole.
    std::vector<const StoryEntry *> kept;
    for (const StoryEntry &story : stories)
        if (story.column == StoryColumn::history && (!keep || keep(story)))
            kept.push_back(&story);
    std::stable_sort(kept.begin(), kept.end(), [](const StoryEntry *a, const StoryEntry *b) {
        if (a->reachedMain != b->reachedMain)
            return b->reachedMain < a->reachedMain;
        return std::tuple(a->phase.value_or(0), a->planOrder.value_or(0), a->priorityOrder)
               < std::tuple(b->phase.value_or(0), b->planOrder.value_or(0), b->priorityOrder);
    });
    return kept;
}

std::vector<StoryGroup> WorkSnapshot::plannedGroups() const
{
    const IdMap<std::vector<std::size_t>> &plannedByEpic = index.of(*this).plannedByEpic;
    std::vector<const EpicEntry *> order = epicsOfColumn(epics, EpicColumn::inProgress);
    for (const EpicEntry *epic : queuedEntries())
        order.push_back(epic);

    std::vector<StoryGroup> groups;
    const QueueClock clock(*this);
    for (const EpicEntry *queuedOrRunning : order) {
        const EpicEntry &epic = *queuedOrRunning;
        const auto plannedHere = plannedByEpic.find(epic.id);
        if (plannedHere == plannedByEpic.end())
            continue;
        std::string suffix;
        if (epic.column == EpicColumn::queued && epic.tonight) {
            suffix = middleDot + "tonight" + (tonightAt ? " " + *tonightAt : std::string());
        } else if (epic.column == EpicColumn::queued) {
            suffix = middleDot + "queued";
            if (const auto start = clock.expectedStart(epic))
                suffix += ", " + *start;
        }
        const auto plannedWhere = [&](auto keep) {
            std::vector<StoryEntry> kept;
            for (const std::size_t at : plannedHere->second)
                if (keep(stories[at]))
                    kept.push_back(stories[at]);
            return kept;
        };
        for (const PhaseEntry &phase : epic.phases) {
            std::vector<StoryEntry> inPhase
                = plannedWhere([&](const StoryEntry &story) { return story.phaseID == phase.id; });
            sortBy(inPhase, [](const StoryEntry &story) { return story.planOrder.value_or(0); });
            if (!inPhase.empty())
                groups.push_back({epic.title + phaseText(phase.position) + suffix, std::move(inPhase)});
        }
        std::vector<StoryEntry> loose = plannedWhere([](const StoryEntry &story) { return !story.phaseID; });
        if (!loose.empty())
            groups.push_back({epic.title + suffix, std::move(loose)});
    }
    return groups;
}

std::vector<EpicGroup> WorkSnapshot::queuedGroups() const
{
    std::vector<EpicGroup> groups;
    for (EpicEntryGroup &group : queuedEntryGroups())
        groups.push_back({std::move(group.heading), copied(group.epics)});
    return groups;
}

std::vector<EpicEntryGroup> WorkSnapshot::queuedEntryGroups() const
{
    std::vector<EpicEntryGroup> groups;
    std::vector<const EpicEntry *> tonightEpics;
    const QueueClock clock(*this);
    for (const EpicEntry *epic : queuedEntries()) {
        if (epic->tonight) {
            tonightEpics.push_back(epic);
            continue;
        }
        std::string heading = groups.empty() ? "Next" : "Then";
        if (const auto start = clock.expectedStart(*epic))
            heading += middleDot + *start;
        else if (const EpicEntry *before = epicAhead(*this, *epic))
            heading += " \u00B7 after " + before->title;
        groups.push_back({std::move(heading), {epic}});
    }
    if (!tonightEpics.empty())
        groups.push_back({"Tonight" + (tonightAt ? middleDot + *tonightAt : std::string()), std::move(tonightEpics)});
    return groups;
}

std::optional<EpicEntry> WorkSnapshot::ahead(const EpicEntry &epic) const
{
    if (const EpicEntry *found = epicAhead(*this, epic))
        return *found;
    return std::nullopt;
}

std::optional<double> WorkSnapshot::medianStorySeconds() const
{
    return index.of(*this).medianStorySeconds;
}

std::optional<double> QueueClock::remainingSeconds(const EpicEntry &epic) const
{
    if (!m_median)
        return std::nullopt;
    const double median = *m_median;
    const Date now = m_snapshot.now;
    // The stories of one list run side by side, so the longest open one
    // decides, not their sum.
    const auto openTime = [&](const std::vector<const StoryEntry *> &list) {
        double longest = 0;
        for (const StoryEntry *story : list) {
            if (story->mergedAt)
                continue;
            double remaining = median;
            if (story->startedAt) {
                remaining = median - std::chrono::duration<double>(now - *story->startedAt).count();
                if (!(remaining >= 0))
                    remaining = 0;
            }
            longest = std::max(longest, remaining);
        }
        return longest;
    };
    double total = openTime(
        filtered(storiesNamed(m_snapshot, epic.stories), [](const StoryEntry *story) { return !story->phaseID; }));
    for (const PhaseEntry &phase : epic.phases) {
        if (phase.gate && phase.gate->result == GateResult::green)
            continue;
        total += openTime(storiesNamed(m_snapshot, phase.stories)) + WorkSnapshot::seconds(phase.tests).value_or(0);
    }
    return total;
}

std::optional<std::string> QueueClock::expectedStart(const EpicEntry &epic) const
{
    std::set<QUuid> seen{epic.id};
    const EpicEntry *current = epicAhead(m_snapshot, epic);
    if (!current || !seen.insert(current->id).second)
        return std::nullopt;
    double total = 0;
    while (true) {
        const std::optional<double> remaining = remainingSeconds(*current);
        if (!remaining)
            return std::nullopt;
        total += *remaining;
        current = epicAhead(m_snapshot, *current);
        if (!current)
            break;
        // Epics that wait for one another in a circle never start.
        if (!seen.insert(current->id).second)
            return std::nullopt;
    }
    const Date now = m_snapshot.now;
    const Date start = now + std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(total));
    if (!m_zone)
        m_zone = QTimeZone::systemTimeZone();
    const QTimeZone &zone = *m_zone;
    if (sameCalendarDay(start, now, zone))
        return "~today";
    // "EEE d MMM" in the Unicode patterns, which Qt writes "ddd d MMM".
    return "~" + britishDate(start, QStringLiteral("ddd d MMM"), zone);
}

std::optional<double> WorkSnapshot::remainingSeconds(const EpicEntry &epic) const
{
    return QueueClock(*this).remainingSeconds(epic);
}

std::optional<std::string> WorkSnapshot::expectedStart(const EpicEntry &epic) const
{
    return QueueClock(*this).expectedStart(epic);
}

} // namespace quorl
