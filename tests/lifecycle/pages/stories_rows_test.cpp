#include "lifecycle/pages/stories/lifecycle_stories_page.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <chrono>

namespace quorl {
namespace {

using Stories = LifecycleStoriesPage;

const QTimeZone storiesZone = QTimeZone::utc();

Date storiesAt(int day, int hour, int minute)
{
    return Date(std::chrono::sys_days(std::chrono::year(2026) / 3 / day) + std::chrono::hours(hour)
                + std::chrono::minutes(minute));
}

StoryEntry storyNamed(std::string title, StoryColumn column = StoryColumn::unallocated)
{
    StoryEntry story;
    story.id = QUuid::createUuid();
    story.title = std::move(title);
    story.column = column;
    return story;
}

std::vector<std::string> titles(const std::vector<const StoryEntry *> &stories)
{
    std::vector<std::string> result;
    for (const StoryEntry *story : stories)
        result.push_back(story->title);
    return result;
}

TEST(StoriesGrouping, StoredTextsReadAsTheirGroupingAndAnythingElseAsNone)
{
    const std::pair<std::string_view, Stories::Grouping> cases[] = {
        {"none", Stories::Grouping::none},       {"priority", Stories::Grouping::priority},
        {"status", Stories::Grouping::status},   {"", Stories::Grouping::none},
        {"Status", Stories::Grouping::none},     {"stage", Stories::Grouping::none},
    };
    for (const auto &[text, grouping] : cases)
        EXPECT_EQ(Stories::grouping(text), grouping) << text;
    for (Stories::Grouping grouping : {Stories::Grouping::none, Stories::Grouping::priority, Stories::Grouping::status})
        EXPECT_EQ(Stories::grouping(Stories::rawValue(grouping)), grouping);
}

TEST(StoriesGrouping, PlacesRankAndTitleEachStory)
{
    StoryEntry held = storyNamed("Held");
    held.held = true;
    StoryEntry high = storyNamed("High");
    high.priority = ItemPriority::high;
    StoryEntry low = storyNamed("Low", StoryColumn::inProgress);
    low.priority = ItemPriority::low;
    low.held = true;
    StoryEntry normal = storyNamed("Normal", StoryColumn::done);
    normal.priority = ItemPriority::normal;
    struct Case {
        Stories::Grouping grouping;
        StoryEntry story;
        Stories::Place place;
    };
    const Case cases[] = {
        {Stories::Grouping::none, high, {0, ""}},
        {Stories::Grouping::priority, held, {0, "Unsorted"}},
        {Stories::Grouping::priority, high, {1, "High"}},
        {Stories::Grouping::priority, normal, {2, "Normal"}},
        {Stories::Grouping::priority, low, {3, "Low"}},
        {Stories::Grouping::status, high, {0, "Ready"}},
        {Stories::Grouping::status, held, {1, "Held"}},
        // Taken up, a held story is in progress all the same.
        {Stories::Grouping::status, low, {2, "In progress"}},
        {Stories::Grouping::status, normal, {2, "In progress"}},
    };
    for (const Case &test : cases)
        EXPECT_EQ(Stories::place(test.grouping, test.story), test.place) << test.story.title;
}

TEST(StoriesRows, PartsCountSubtasksAndTheVisualOnes)
{
    const auto withSubtasks = [](std::vector<std::optional<std::string>> surfaces) {
        StoryEntry story = storyNamed("S");
        for (auto &surface : surfaces) {
            SubtaskEntry subtask;
            subtask.surface = surface;
            story.subtasks.push_back(subtask);
        }
        return story;
    };
    EXPECT_EQ(Stories::parts(withSubtasks({})), "\u2014");
    EXPECT_EQ(Stories::parts(withSubtasks({std::nullopt})), "1 part");
    EXPECT_EQ(Stories::parts(withSubtasks({std::nullopt, std::nullopt, std::nullopt})), "3 parts");
    EXPECT_EQ(Stories::parts(withSubtasks({"App", std::nullopt})), "2 parts \u00b7 1 visual");
    EXPECT_EQ(Stories::parts(withSubtasks({"App"})), "1 part \u00b7 1 visual");
}

TEST(StoriesRows, ReadyCaptionCountsReadyStoriesAndThoseOnTheirOwn)
{
    struct Case {
        std::vector<StoryColumn> columns;
        std::string caption;
    };
    const Case cases[] = {
        {{}, "Ready to build \u00b7 0 stories"},
        {{StoryColumn::unallocated}, "Ready to build \u00b7 1 story"},
        {{StoryColumn::unallocated, StoryColumn::unallocated}, "Ready to build \u00b7 2 stories"},
        {{StoryColumn::unallocated, StoryColumn::inProgress, StoryColumn::next},
         "Ready to build \u00b7 1 story \u00b7 2 in progress on their own"},
        {{StoryColumn::done}, "Ready to build \u00b7 0 stories \u00b7 1 in progress on their own"},
    };
    for (const Case &test : cases) {
        std::vector<StoryEntry> stories;
        for (StoryColumn column : test.columns)
            stories.push_back(storyNamed("S", column));
        std::vector<const StoryEntry *> rows;
        for (const StoryEntry &story : stories)
            rows.push_back(&story);
        EXPECT_EQ(Stories::readyCaption(rows), test.caption);
    }
}

TEST(StoriesRows, ReadySearchFoldsCaseAndAccentsAndGroupsKeepTheSnapshotOrder)
{
    WorkSnapshot snapshot;
    StoryEntry cafe = storyNamed("Café menu");
    StoryEntry upper = storyNamed("CAFÉ SIGN");
    StoryEntry held = storyNamed("Checkout");
    held.held = true;
    StoryEntry working = storyNamed("Cart", StoryColumn::inProgress);
    StoryEntry ready = storyNamed("Coupons");
    snapshot.stories = {cafe, upper, held, working, ready};

    struct Case {
        QString query;
        Stories::Grouping grouping;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        // In progress first, then the unallocated ones, each in snapshot order.
        {{}, Stories::Grouping::none, {"Cart", "Café menu", "CAFÉ SIGN", "Checkout", "Coupons"}},
        {{}, Stories::Grouping::status, {"Café menu", "CAFÉ SIGN", "Coupons", "Checkout", "Cart"}},
        {QStringLiteral("Cafe"), Stories::Grouping::none, {"Café menu", "CAFÉ SIGN"}},
        {QStringLiteral("café"), Stories::Grouping::none, {"Café menu", "CAFÉ SIGN"}},
        {QStringLiteral("CAFÉ s"), Stories::Grouping::none, {"CAFÉ SIGN"}},
        // The query is not trimmed: a space is searched for.
        {QStringLiteral(" menu"), Stories::Grouping::none, {"Café menu"}},
        {QStringLiteral("zzz"), Stories::Grouping::status, {}},
    };
    // One search's folded titles serve the next, as the page keeps them
    // while its snapshot stays.
    const std::vector<const StoryEntry *> outside = snapshot.outsideEpicEntries();
    std::vector<QString> folded;
    for (const Case &test : cases)
        EXPECT_EQ(titles(Stories::readyRows(outside, folded, test.query, test.grouping)), test.titles)
            << test.query.toStdString();
}

TEST(StoriesRows, HistoryHoldsThirtyDaysUnlessSearchingAndReadsTheDayOrTodaysTime)
{
    WorkSnapshot snapshot;
    snapshot.now = storiesAt(31, 18, 0);
    const auto finished = [](std::string title, std::optional<Date> reached) {
        StoryEntry story = storyNamed(std::move(title), StoryColumn::history);
        story.reachedMain = reached;
        return story;
    };
    EpicEntry epic;
    epic.id = QUuid::createUuid();
    epic.title = "Checkout";
    snapshot.epics = {epic};
    StoryEntry today = finished("Today", storiesAt(31, 9, 5));
    today.epicID = epic.id;
    StoryEntry edge = finished("Edge", snapshot.now - std::chrono::seconds(Stories::historyWindowSeconds));
    StoryEntry old = finished("Old", snapshot.now - std::chrono::seconds(Stories::historyWindowSeconds + 1));
    StoryEntry undated = finished("Undated", std::nullopt);
    StoryEntry lost = finished("Lost epic", storiesAt(20, 10, 0));
    lost.epicID = QUuid::createUuid();
    snapshot.stories = {old, lost, today, undated, edge};

    EXPECT_EQ(titles(Stories::historyRows(snapshot, {})), (std::vector<std::string>{"Today", "Lost epic", "Edge"}));
    EXPECT_EQ(titles(Stories::historyRows(snapshot, QStringLiteral("o"))),
              (std::vector<std::string>{"Today", "Lost epic", "Old"}));
    EXPECT_EQ(titles(Stories::historyRows(snapshot, QStringLiteral("UNDATED"))),
              (std::vector<std::string>{"Undated"}));
    EXPECT_EQ(Stories::historyCaption(3, false), "3 on main \u00b7 30 days");
    EXPECT_EQ(Stories::historyCaption(1, true), "1 on main");

    EXPECT_EQ(Stories::reachedMain(today, snapshot.now, storiesZone), "today 09:05");
    EXPECT_EQ(Stories::reachedMain(lost, snapshot.now, storiesZone), "20 Mar");
    EXPECT_EQ(Stories::reachedMain(undated, snapshot.now, storiesZone), "");
    EXPECT_EQ(Stories::epicTitle(snapshot, today), "Checkout");
    EXPECT_EQ(Stories::epicTitle(snapshot, lost), "main");
    EXPECT_EQ(Stories::epicTitle(snapshot, undated), "main");
}

} // namespace
} // namespace quorl
