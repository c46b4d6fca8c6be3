#include "lifecycle/engine/plans/plan_spec_reading.h"
#include "lifecycle/engine/plans/plan_specs.h"
#include "lifecycle/engine/plans/plan_writers.h"
#include "record/queries/proof_queries.h"
#include "record/queries/work_queries.h"
#include "record/types/story_test.h"
#include "support/failure_of.h"
#include "tool_call_fixture.h"

#include <chrono>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;

class PlanWriters : public ToolCallFixture {
protected:
    PlanWriters()
    {
        Item plan = itemRecord("Printing", Resolution::planned);
        plan.sourceKind = ItemSourceKind::feedback;
        add(plan, "91a4");
        Epic epic = epicRecord("Printing");
        epic.itemID = fixedID("91a4");
        this->epic = add(epic, "e1");
    }

    static StorySpec story(std::string title, std::string phase, std::optional<QUuid> item = std::nullopt)
    {
        return StorySpec{std::move(title), "focus of " + phase, std::nullopt, std::move(phase), item, std::nullopt};
    }

    std::vector<Phase> phases(std::vector<PhaseSpec> specs) { return runTask(writePhases(engine, epic.id, specs)); }
    WrittenStories stories(std::vector<StorySpec> specs, const std::vector<Phase> &written)
    {
        return runTask(writeStories(engine, epic, std::move(specs), written));
    }

    template<typename F>
    auto read(F body)
    {
        return runTask(store->perform(std::move(body)));
    }
    std::vector<Phase> livePhases()
    {
        return read([id = epic.id](StoreSession &session) { return phasesOfEpic(session, id); });
    }
    std::vector<Item> liveStories()
    {
        return read([id = epic.id](StoreSession &session) { return storiesOfEpic(session, id); });
    }
    Item fetched(const QUuid &id) { return *runTask(store->fetch<Item>(id)); }
    static std::vector<std::string> titles(const std::vector<Item> &items)
    {
        std::vector<std::string> titles;
        for (const Item &item : items)
            titles.push_back(item.title);
        return titles;
    }

    Epic epic = epicRecord("placeholder");
};

TEST_F(PlanWriters, WriteANewPlanAndChangeNoRowWhenItIsWrittenAgain)
{
    const ProjectTest parses = add(testRecord("parses"));
    const ProjectTest renders = add(testRecord("renders"));
    const Scope app = add(scopeRecord("App"));
    const std::vector<PhaseSpec> phaseSpecs{{"Core", "it parses"}, {"Screens", "it shows"}};
    std::vector<StorySpec> storySpecs{story("A", "Core"), story("B", "Core"), story("C", "Screens")};
    storySpecs[0].body = "";
    storySpecs[0].scopeIDs = std::vector<QUuid>{app.id};
    const std::vector<SubtaskSpec> subtaskSpecs{{"the list", std::nullopt, "order", "", false},
                                                {"the detail", std::nullopt, "colour", "size", true}};
    const std::vector<TestSpec> testSpecs{{parses.id, true, "it parses"}, {renders.id, false, std::nullopt}};

    const auto writeAll = [&] {
        const std::vector<Phase> written = phases(phaseSpecs);
        const auto result = stories(storySpecs, written);
        runTask(writeSubtasks(engine, result.stories[0].id, subtaskSpecs));
        runTask(writeStoryTests(engine, result.stories[0].id, testSpecs));
        return result;
    };
    const auto first = writeAll();
    ASSERT_EQ(first.stories.size(), 3U);
    EXPECT_TRUE(first.left.empty());
    const std::vector<Phase> phaseRows = livePhases();
    ASSERT_EQ(phaseRows.size(), 2U);
    EXPECT_EQ(phaseRows[1].name, "Screens");
    const Item a = fetched(first.stories[0].id);
    EXPECT_EQ(a.title, "A");
    EXPECT_EQ(a.focus, std::optional<std::string>("focus of Core"));
    EXPECT_EQ(a.priority, ItemPriority::unsorted);
    EXPECT_EQ(a.sourceKind, ItemSourceKind::feedback);
    EXPECT_EQ(a.planItemID, std::optional<QUuid>(fixedID("91a4")));
    EXPECT_EQ(a.resolution, std::optional<Resolution>(Resolution::story));
    EXPECT_EQ(a.resolvedAt, std::optional<Date>(clock.now()));
    EXPECT_EQ(a.phaseID, std::optional<QUuid>(phaseRows[0].id));
    // One plan order across every phase.
    EXPECT_EQ(fetched(first.stories[2].id).planOrder, std::optional<std::int64_t>(2));
    EXPECT_EQ(fetched(first.stories[2].id).phaseID, std::optional<QUuid>(phaseRows[1].id));
    EXPECT_EQ(read([id = a.id](StoreSession &session) { return scopesOfItem(session, id); }).size(), 1U);

    const auto everyRow = [&] {
        std::vector<Date> stamps;
        for (const Phase &phase : livePhases())
            stamps.push_back(phase.updatedAt);
        for (const Item &story : liveStories())
            stamps.push_back(story.updatedAt);
        for (const Subtask &subtask :
             read([id = a.id](StoreSession &session) { return subtasksOfStory(session, id); }))
            stamps.push_back(subtask.updatedAt);
        for (const StoryTest &link :
             read([id = a.id](StoreSession &session) { return storyTestsOfStory(session, id); }))
            stamps.push_back(link.updatedAt);
        return stamps;
    };
    const std::vector<Date> before = everyRow();
    ASSERT_EQ(before.size(), 2U + 3U + 2U + 2U);
    clock.advance(1h);
    const auto again = writeAll();
    EXPECT_EQ(everyRow(), before);
    EXPECT_EQ(again.stories, first.stories);
    EXPECT_EQ(titles(liveStories()), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(PlanWriters, ReconcileARePlanInPlaceAndDetachWhatItNoLongerNames)
{
    const std::vector<Phase> old = phases({{"First", "a"}, {"Second", "b"}, {"Third", "c"}});
    const auto written = stories({story("A", "First"), story("B", "Second"), story("C", "Third")}, old);
    Item loose = itemRecord("Unphased", Resolution::story);
    loose.epicID = epic.id;
    add(loose, "10a5e");
    clock.advance(1h);

    // Renamed and reordered: rows stay by position, stories by title.
    const std::vector<Phase> now = phases({{"Second", "b"}, {"First", "a"}});
    ASSERT_EQ(now.size(), 2U);
    EXPECT_EQ(now[0].id, old[0].id);
    EXPECT_EQ(now[0].name, "Second");
    EXPECT_EQ(now[1].id, old[1].id);
    EXPECT_TRUE(runTask(store->fetch<Phase>(old[2].id, true))->isDeleted());
    const auto replanned = stories({story("B", "Second"), story("a", "First")}, now);

    ASSERT_EQ(replanned.stories.size(), 2U);
    EXPECT_EQ(replanned.stories[0].id, written.stories[1].id);
    EXPECT_EQ(replanned.stories[0].phaseID, std::optional<QUuid>(now[0].id));
    EXPECT_EQ(replanned.stories[0].planOrder, std::optional<std::int64_t>(0));
    EXPECT_NE(replanned.stories[1].id, written.stories[0].id);
    EXPECT_EQ(titles(replanned.left), (std::vector<std::string>{"A", "C"}));
    const Item detached = fetched(written.stories[0].id);
    EXPECT_EQ(detached.epicID, std::nullopt);
    EXPECT_EQ(detached.phaseID, std::nullopt);
    EXPECT_EQ(detached.planOrder, std::nullopt);
    EXPECT_EQ(detached.resolution, std::optional<Resolution>(Resolution::story));
    EXPECT_EQ(fetched(fixedID("10a5e")).epicID, std::optional<QUuid>(epic.id));
    EXPECT_EQ(titles(liveStories()), (std::vector<std::string>{"Unphased", "B", "a"}));

    // An empty plan of stories detaches every phased one, and only those.
    const auto emptied = stories({}, now);
    EXPECT_EQ(titles(emptied.left), (std::vector<std::string>{"B", "a"}));
    EXPECT_EQ(titles(liveStories()), (std::vector<std::string>{"Unphased"}));
}

TEST_F(PlanWriters, TakeItemsOnlyWhenTheyMayBecomeStoriesOfTheEpic)
{
    const std::vector<Phase> written = phases({{"Core", "a"}});
    const Epic other = add(epicRecord("Other"));
    Item elsewhere = itemRecord("Elsewhere", Resolution::story);
    elsewhere.epicID = other.id;
    add(elsewhere, "e15e");
    add(itemRecord("A plan", Resolution::planned), "91a2");
    add(itemRecord("Never", Resolution::wontDo), "0e0e");
    Item ready = itemRecord("Ready story", Resolution::story);
    ready.resolvedAt = Date(std::chrono::seconds(1'700'000'000));
    ready.priority = ItemPriority::high;
    add(ready, "4ead1");
    add(itemRecord("Backlog idea"), "1dea");

    struct Case {
        QUuid item;
        std::string sentence;
    };
    const Case cases[] = {
        {fixedID("91a4"), "‘Printing’ is the plan this epic comes from, not one of its stories; write the story it "
                          "calls for without item_id."},
        {fixedID("e15e"), "‘Elsewhere’ belongs to another epic."},
        {fixedID("91a2"), "‘A plan’ was resolved as a plan, not a story."},
        {fixedID("0e0e"), "‘Never’ was resolved as won't do, not a story."},
        {fixedID("d0e5"), "The record has no item " + idText(fixedID("d0e5")) + "."},
    };
    for (const Case &test : cases) {
        EXPECT_EQ(failureOf([&] { stories({story("First", "Core"), story("Named", "Core", test.item)}, written); }),
                  test.sentence);
        // The story before the refused one stays written.
        EXPECT_EQ(titles(liveStories()), (std::vector<std::string>{"First"}));
    }
    EXPECT_EQ(failureOf([&] { stories({story("Lost", "Nowhere")}, written); }), "The plan has no phase ‘Nowhere’.");

    clock.advance(1h);
    const auto taken = stories({story("Renamed", "Core", fixedID("4ead1")), story("Idea", "Core", fixedID("1dea"))},
                               written);
    const Item kept = fetched(fixedID("4ead1"));
    EXPECT_EQ(kept.title, "Renamed");
    EXPECT_EQ(kept.resolvedAt, ready.resolvedAt);
    EXPECT_EQ(kept.priority, ItemPriority::high);
    EXPECT_EQ(kept.epicID, std::optional<QUuid>(epic.id));
    EXPECT_EQ(fetched(fixedID("1dea")).resolvedAt, std::optional<Date>(clock.now()));
    EXPECT_EQ(titles(taken.left), (std::vector<std::string>{"First"}));
}

TEST_F(PlanWriters, KeepSubtasksByPositionAndTestsByTest)
{
    const Item story = add(itemRecord("A", Resolution::story));
    const ProjectTest one = add(testRecord("one"));
    const ProjectTest two = add(testRecord("two"));
    const ProjectTest three = add(testRecord("three"));
    const auto subtasks
        = [&](std::vector<SubtaskSpec> specs) { return runTask(writeSubtasks(engine, story.id, std::move(specs))); };
    const auto tests
        = [&](std::vector<TestSpec> specs) { return runTask(writeStoryTests(engine, story.id, std::move(specs))); };

    const auto first = subtasks({{"list", std::nullopt, "j", "", false}, {"detail", std::nullopt, "j", "", false},
                                 {"footer", std::nullopt, "j", "", false}});
    const auto swapped = subtasks({{"detail", std::nullopt, "j", "", false}, {"list", std::nullopt, "j", "", true}});
    ASSERT_EQ(swapped.size(), 2U);
    EXPECT_EQ(swapped[0].id, first[0].id);
    EXPECT_EQ(swapped[0].what, "detail");
    EXPECT_EQ(swapped[1].id, first[1].id);
    EXPECT_TRUE(swapped[1].prototype);
    EXPECT_TRUE(runTask(store->fetch<Subtask>(first[2].id, true))->isDeleted());
    EXPECT_TRUE(subtasks({}).empty());
    EXPECT_TRUE(read([id = story.id](StoreSession &session) { return subtasksOfStory(session, id); }).empty());

    const auto linked = tests({{one.id, true, "because"}, {two.id, true, std::nullopt}});
    clock.advance(1h);
    const auto relinked = tests({{three.id, true, std::nullopt}, {two.id, true, std::nullopt}, {one.id, true,
                                                                                               std::nullopt}});
    ASSERT_EQ(relinked.size(), 3U);
    EXPECT_EQ(relinked[1], linked[1]);
    EXPECT_EQ(relinked[2].id, linked[0].id);
    EXPECT_EQ(relinked[2].reason, std::nullopt);
    EXPECT_GT(relinked[2].updatedAt, linked[0].updatedAt);
    tests({{two.id, false, "trimmed"}});
    const auto live = read([id = story.id](StoreSession &session) { return storyTestsOfStory(session, id); });
    ASSERT_EQ(live.size(), 1U);
    EXPECT_EQ(live[0].id, linked[1].id);
    EXPECT_FALSE(live[0].selected);
}

} // namespace
} // namespace quorl::testing
