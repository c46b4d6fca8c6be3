#include "conversations/lifecycle/lifecycle_time.h"
#include "conversations/lifecycle/work_format.h"
#include "core/text/search_fold.h"
#include "lifecycle/models/planning_snapshot.h"
#include "lifecycle/pages/stories/lifecycle_stories_page.h"
#include "widgets/tables/table_layout.h"

#include <algorithm>
#include <chrono>
#include <iterator>

namespace quorl {

namespace {

constexpr std::string_view storiesGroupingWords[] = {"none", "priority", "status"};
// The priority groups' order: what still wants sorting comes first.
constexpr ItemPriority storiesPriorityOrder[] = {ItemPriority::unsorted, ItemPriority::high, ItemPriority::normal,
                                                 ItemPriority::low};

std::string storiesJoined(const std::vector<std::string> &parts)
{
    std::string joined;
    for (const std::string &part : parts) {
        if (!joined.empty())
            joined += " \u00b7 ";
        joined += part;
    }
    return joined;
}

} // namespace

const char *const LifecycleStoriesPage::groupingKey = "lifecycleStoriesGrouping";
const char *const LifecycleStoriesPage::reviewRequest = "Review Stories: is anything ready to build left waiting?";

std::string_view LifecycleStoriesPage::rawValue(Grouping grouping)
{
    return storiesGroupingWords[static_cast<std::size_t>(grouping)];
}

LifecycleStoriesPage::Grouping LifecycleStoriesPage::grouping(std::string_view text)
{
    const auto *found = std::find(std::begin(storiesGroupingWords), std::end(storiesGroupingWords), text);
    if (found == std::end(storiesGroupingWords))
        return Grouping::none;
    return static_cast<Grouping>(found - std::begin(storiesGroupingWords));
}

LifecycleStoriesPage::Place LifecycleStoriesPage::place(Grouping grouping, const StoryEntry &story)
{
    switch (grouping) {
    case Grouping::none:
        break;
    case Grouping::priority: {
        const auto *found = std::find(std::begin(storiesPriorityOrder), std::end(storiesPriorityOrder), story.priority);
        const int rank = found == std::end(storiesPriorityOrder) ? 0 : int(found - std::begin(storiesPriorityOrder));
        return {rank, PlanningBoard::title(story.priority)};
    }
    case Grouping::status:
        if (story.column != StoryColumn::unallocated)
            return {2, "In progress"};
        return story.held ? Place{1, "Held"} : Place{0, "Ready"};
    }
    return {0, {}};
}

std::string LifecycleStoriesPage::parts(const StoryEntry &story)
{
    if (story.subtasks.empty())
        return "\u2014";
    const auto visual = std::count_if(story.subtasks.begin(), story.subtasks.end(),
                                      [](const SubtaskEntry &subtask) { return subtask.surface.has_value(); });
    std::string text = WorkFormat::count(std::int64_t(story.subtasks.size()), "part");
    if (visual > 0)
        text += " \u00b7 " + std::to_string(visual) + " visual";
    return text;
}

std::vector<const StoryEntry *> LifecycleStoriesPage::readyRows(const std::vector<const StoryEntry *> &outside,
                                                                std::vector<QString> &folded, const QString &query,
                                                                Grouping grouping)
{
    std::vector<const StoryEntry *> rows;
    if (query.isEmpty()) {
        rows = outside;
    } else {
        if (folded.size() != outside.size()) {
            folded.clear();
            folded.reserve(outside.size());
            for (const StoryEntry *story : outside)
                folded.push_back(searchFolded(story->title));
        }
        const QString wanted = searchFolded(query);
        for (std::size_t index = 0; index < outside.size(); ++index)
            if (folded[index].contains(wanted))
                rows.push_back(outside[index]);
    }
    if (grouping == Grouping::none)
        return rows;
    return TableGroups::ordered(rows, [grouping](const StoryEntry *story) { return place(grouping, *story).rank; });
}

std::string LifecycleStoriesPage::readyCaption(const std::vector<const StoryEntry *> &rows)
{
    const auto ready = std::count_if(rows.begin(), rows.end(),
                                     [](const StoryEntry *story) { return story->column == StoryColumn::unallocated; });
    const auto onTheirOwn = std::int64_t(rows.size()) - ready;
    std::vector<std::string> parts{"Ready to build", WorkFormat::count(ready, "story", "stories")};
    if (onTheirOwn > 0)
        parts.push_back(std::to_string(onTheirOwn) + " in progress on their own");
    return storiesJoined(parts);
}

std::vector<const StoryEntry *> LifecycleStoriesPage::historyRows(const WorkSnapshot &snapshot, const QString &query)
{
    if (!query.isEmpty()) {
        const QString wanted = searchFolded(query);
        return snapshot.historyEntries(
            [&wanted](const StoryEntry &story) { return searchFolded(story.title).contains(wanted); });
    }
    const Date since = snapshot.now - std::chrono::seconds(historyWindowSeconds);
    return snapshot.historyEntries(
        [since](const StoryEntry &story) { return story.reachedMain && *story.reachedMain >= since; });
}

std::string LifecycleStoriesPage::historyCaption(std::size_t rows, bool searching)
{
    return std::to_string(rows) + " on main" + (searching ? "" : " \u00b7 30 days");
}

std::string LifecycleStoriesPage::epicTitle(const WorkSnapshot &snapshot, const StoryEntry &story)
{
    const EpicEntry *epic = story.epicID ? snapshot.epic(*story.epicID) : nullptr;
    return epic ? epic->title : "main";
}

std::string LifecycleStoriesPage::reachedMain(const StoryEntry &story, Date now, const QTimeZone &zone)
{
    if (!story.reachedMain)
        return {};
    const std::string day = LifecycleTime::day(*story.reachedMain, now, zone);
    return day == "today" ? "today " + WorkFormat::clock(*story.reachedMain, zone) : day;
}

} // namespace quorl
