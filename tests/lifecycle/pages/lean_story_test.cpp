#include "lifecycle/engine/snapshot/record_read_beside.h"
#include "lifecycle/models/lean_story.h"
#include "lifecycle/models/lifecycle_clock.h"
#include "record/project_store.h"
#include "record/queries/stage_completion.h"
#include "record/types/epic.h"
#include "record/types/event.h"
#include "record/queries/history_queries.h"
#include "record/types/question.h"
#include "record/types/show.h"
#include "record/types/gate_run.h"
#include "record/queries/progress_queries.h"
#include "record/store_session.h"
#include "record/types/stretch.h"
#include "record/types/subtask.h"
#include "record_builders.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;

class LeanStoryTest : public RecordFixture {
protected:
    LeanStory make(const QUuid &subject, LeanStories::InputChoice input = std::nullopt,
                   std::optional<QUuid> id = std::nullopt)
    {
        return runTask(LeanStories::make(subject, id, std::move(input), store, clock.now()));
    }
    Input open(InputKind kind, const QUuid &about, Date at, std::optional<QUuid> surface = std::nullopt)
    {
        Input input = inputRecord(kind, about);
        input.openedAt = at;
        input.surfaceID = surface;
        return add(std::move(input));
    }
    RoleConversation conversationAbout(const Item &item, ConversationRole role)
    {
        RoleConversation conversation = conversationRecord(role);
        conversation.aboutKind = ConversationAboutKind::item;
        conversation.aboutID = item.id;
        conversation.openedAt = clock.now();
        return add(std::move(conversation));
    }
    void complete(const Item &story, StoryStage stage)
    {
        add(StageCompletion(Stage::story(stage), story.id, clock.now(), Party::quorl()));
    }
    static const LeanStory::Label &label(const LeanStory &row) { return std::get<LeanStory::Label>(row.bar); }
};

TEST_F(LeanStoryTest, APlanningItemIsLabelledByItsLatestConversationAndWaitsWhenAnInputDoes)
{
    const Item item = add(itemRecord("Gift cards"));
    clock.advance(48h);
    LeanStory row = make(item.id);
    EXPECT_EQ(label(row), (LeanStory::Label{"Planning", SegmentState::next}));
    EXPECT_EQ(row.time, LifecycleClock::span(48 * 3600, false)) << "measured from the item's creation";
    EXPECT_EQ(row.timeHelp, "In Planning for " + row.time);
    EXPECT_FALSE(row.isStory);
    EXPECT_EQ(row.epicID, std::nullopt);
    EXPECT_TRUE(row.warnings.empty());
    EXPECT_EQ(row.id, item.id);
    EXPECT_EQ(row.subject, item.id);
    EXPECT_EQ(row.title, "Gift cards");

    const Stretch working = add(Stretch(StretchSubjectKind::story, item.id, StretchKind::working, clock.now()));
    EXPECT_EQ(label(make(item.id)).state, SegmentState::running) << "while an agent works on it";

    conversationAbout(item, ConversationRole::planner);
    clock.advance(1h);
    conversationAbout(item, ConversationRole::coordinator);
    clock.advance(3h);
    open(InputKind::direction, item.id, clock.now());
    const QUuid rowID = QUuid::createUuid();
    row = make(item.id, std::nullopt, rowID);
    EXPECT_EQ(label(row), (LeanStory::Label{"Coordinator", SegmentState::current}))
        << "the one opened last; a waiting input wins over the working agent";
    EXPECT_EQ(row.time, LifecycleClock::span(3 * 3600, false));
    EXPECT_EQ(row.input, InputKind::direction);
    EXPECT_EQ(row.inputHelp, "Waiting for your direction");
    EXPECT_EQ(row.id, rowID);
    EXPECT_EQ(row.subject, item.id);

    row = make(item.id, std::optional<Input>());
    EXPECT_EQ(row.input, std::nullopt) << "an explicit absence of input names none";
    EXPECT_EQ(row.inputHelp, std::nullopt);
    EXPECT_EQ(label(row).state, SegmentState::running);
    Stretch ended = working;
    ended.endedAt = clock.now();
    runTask(store->update(ended));
    EXPECT_EQ(label(make(item.id, std::optional<Input>())).state, SegmentState::next);
}

TEST_F(LeanStoryTest, OnlyLookDirectionAnswerAndInvestigateInputsWait)
{
    const Item story = add(itemRecord("Checkout", Resolution::story));
    open(InputKind::signOff, story.id, clock.now() - 2min);
    EXPECT_EQ(make(story.id).input, std::nullopt) << "a sign-off alone names no input";
    open(InputKind::housekeeping, story.id, clock.now() - 1min);
    open(InputKind::look, story.id, clock.now());
    const LeanStory row = make(story.id);
    EXPECT_EQ(row.input, InputKind::look);
    EXPECT_EQ(row.inputHelp, "Waiting for your look");
}

TEST_F(LeanStoryTest, TheHelpNamesTheSurfaceWithItsAddressWhenThereIsOne)
{
    const Item story = add(itemRecord("Checkout", Resolution::story));
    Surface web = surfaceRecord("Shop");
    const Surface shop = add(web);
    Surface plain = surfaceRecord("Admin app");
    plain.kind = SurfaceKind::phone;
    plain.target = "Admin";
    const Surface admin = add(plain);
    const Surface gone = add(surfaceRecord("Old site"));
    remove<Surface>(gone.id);
    const RoleConversation developer = add(conversationRecord());

    struct Case {
        const char *name;
        InputKind kind;
        QUuid surface;
        std::optional<std::string> showAddress;
        std::string help;
    };
    const Case cases[] = {
        {"a web surface's address", InputKind::answer, shop.id, std::nullopt,
         "Waiting for your answer on Shop \u00b7 http://localhost:3000"},
        {"the show's own address", InputKind::look, admin.id, std::string("build 14"),
         "Waiting for your look on Admin app \u00b7 build 14"},
        {"the surface's name alone", InputKind::look, admin.id, std::nullopt, "Waiting for your look on Admin app"},
        {"a deleted surface gives no place", InputKind::investigate, gone.id, std::nullopt,
         "Waiting for your investigate"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        Show show = showRecord(story.id, test.surface, developer.id, "Pay");
        show.address = test.showAddress;
        const Show shown = add(show);
        Input input = inputRecord(test.kind, shown.id);
        input.surfaceID = test.surface;
        EXPECT_EQ(make(story.id, std::optional<Input>(input)).inputHelp, test.help);
    }
}

TEST_F(LeanStoryTest, AStoryIsTimedFromItsRunningGateOrItsLatestLiveCompletion)
{
    Item made = itemRecord("Checkout", Resolution::story);
    made.resolvedAt = clock.now() + 6min;
    const Item story = add(made);
    clock.advance(10min);
    LeanStory row = make(story.id);
    EXPECT_TRUE(row.isStory);
    EXPECT_TRUE(std::holds_alternative<std::vector<StageSegment>>(row.bar));
    EXPECT_EQ(row.time, LifecycleClock::span(4 * 60, false)) << "no completion: from its resolution date";

    for (const StoryStage stage : {StoryStage::draft, StoryStage::subtasks, StoryStage::build, StoryStage::review})
        complete(story, stage);
    clock.advance(1min);
    const GateRun run = add(GateRun(GateKind::story, story.id, "abc", GateRequester::quorl, clock.now()));
    clock.advance(4min + 5s);
    row = make(story.id);
    EXPECT_EQ(row.time, LifecycleClock::span(4 * 60 + 5, true)) << "a running gate is timed precisely";
    EXPECT_TRUE(row.timeHelp.starts_with("In ")) << row.timeHelp;

    GateRun finished = run;
    finished.finishedAt = clock.now();
    finished.result = GateResult::green;
    runTask(store->update(finished));
    row = make(story.id);
    EXPECT_EQ(row.time, LifecycleClock::span(5 * 60 + 5, false)) << "then from its latest live completion";
    EXPECT_EQ(row.timeHelp, "In " + std::string("Gate") + " for " + row.time);
}

TEST_F(LeanStoryTest, WarningsWithoutADetailAreLeftOut)
{
    const Item story = add(itemRecord("Checkout", Resolution::story));
    add(Event(clock.now(), EventKind::warning, EventSubjectKind::story, story.id, {}, {}, std::string("No test ran")));
    add(Event(clock.now(), EventKind::warning, EventSubjectKind::story, story.id));
    EXPECT_EQ(make(story.id).warnings, (std::vector<std::string>{"No test ran"}));
}

TEST_F(LeanStoryTest, ReadingManyRowsTogetherGivesEachRowAsReadAlone)
{
    // Warnings sit on the stories themselves, on their subtasks (a deleted
    // subtask's too) and repeat a detail; other events and deleted
    // warnings must stay out of every row, and one story's warnings out of
    // the other's.
    const Item checkout = add(itemRecord("Checkout", Resolution::story));
    const Item search = add(itemRecord("Search", Resolution::story));
    const Item planned = add(itemRecord("Gift cards"));
    const Item quiet = add(itemRecord("Quiet", Resolution::story));
    const Subtask pay = add(subtaskRecord(checkout.id, 0, "pay"));
    const Subtask gone = add(subtaskRecord(checkout.id, 1, "refund"));
    const Subtask find = add(subtaskRecord(search.id, 0, "find"));
    const auto warn = [this](EventSubjectKind kind, const QUuid &subject, const std::string &detail) {
        clock.advance(1min);
        return add(Event(clock.now(), EventKind::warning, kind, subject, {}, {}, detail));
    };
    warn(EventSubjectKind::story, checkout.id, "No test ran");
    warn(EventSubjectKind::subtask, pay.id, "Slow page");
    warn(EventSubjectKind::subtask, gone.id, "Refund broke");
    warn(EventSubjectKind::story, checkout.id, "No test ran");
    warn(EventSubjectKind::subtask, find.id, "Nothing found");
    const Event dropped = warn(EventSubjectKind::story, search.id, "Dropped");
    remove<Event>(dropped.id);
    remove<Subtask>(gone.id);
    warn(EventSubjectKind::item, planned.id, "Unclear");
    clock.advance(1min);
    add(Event(clock.now(), EventKind::verdict, EventSubjectKind::story, search.id, {}, {}, std::string("approved")));
    open(InputKind::look, checkout.id, clock.now());

    const QUuid show = QUuid::createUuid();
    const std::vector<LeanStories::Wanted> wanted{
        {checkout.id, std::nullopt, std::nullopt},
        {search.id, show, LeanStories::InputChoice(std::optional<Input>())},
        {planned.id, std::nullopt, std::nullopt},
        {checkout.id, show, LeanStories::InputChoice(std::optional<Input>())},
        {quiet.id, std::nullopt, std::nullopt},
    };
    const Date now = clock.now();
    const auto [together, alone] = runTask(store->perform([&wanted, now](StoreSession &session) {
        std::vector<LeanStory> each;
        for (const LeanStories::Wanted &row : wanted)
            each.push_back(LeanStories::read(session, row.subject, row.id, row.input, now));
        return std::pair(LeanStories::readAll(session, wanted, now), each);
    }));
    ASSERT_EQ(together.size(), wanted.size());
    for (std::size_t index = 0; index < wanted.size(); ++index)
        EXPECT_EQ(together[index], alone[index]) << "row " << index;
    EXPECT_EQ(together[0].warnings, (std::vector<std::string>{"No test ran", "Refund broke", "Slow page"}));
    EXPECT_EQ(together[1].warnings, (std::vector<std::string>{"Nothing found"}));
    EXPECT_EQ(together[3].warnings, together[0].warnings) << "a story asked twice";
    EXPECT_TRUE(together[4].warnings.empty());

    const auto [batched, single] = runTask(store->perform([&](StoreSession &session) {
        std::map<QUuid, std::vector<Event>> one;
        for (const Item &item : {checkout, search, planned, quiet})
            if (std::vector<Event> found = latestWarnings(session, item.id); !found.empty())
                one.emplace(item.id, std::move(found));
        return std::pair(latestWarningsOf(session, {checkout.id, search.id, planned.id, quiet.id, checkout.id}), one);
    }));
    EXPECT_EQ(batched, single);
}

// A list of many stories is read a few hundred at a time, on the
// session's connection and others beside it that read the same state at
// once: each row must still be what a read of it alone gives, in the order
// asked, a story asked twice in two parts included.
TEST_F(LeanStoryTest, ManyRowsReadInPartsBesideEachOtherAreEachAsReadAlone)
{
    std::vector<LeanStories::Wanted> wanted;
    for (int n = 0; n < 450; ++n) {
        const Item item = add(itemRecord("Story " + std::to_string(n),
                                         n % 5 == 4 ? std::nullopt : std::optional<Resolution>(Resolution::story)));
        if (n % 3 == 0)
            open(InputKind::look, item.id, clock.now());
        if (n % 7 == 0)
            add(Event(clock.now(), EventKind::warning, EventSubjectKind::story, item.id, {}, {},
                      "Warning " + std::to_string(n)));
        wanted.push_back({item.id, std::nullopt, std::nullopt});
    }
    wanted.push_back(wanted[3]);
    wanted.push_back({wanted[420].subject, QUuid::createUuid(), LeanStories::InputChoice(std::optional<Input>())});
    const Date now = clock.now();
    const auto [together, alone] = runTask(store->perform([&wanted, now](StoreSession &session) {
        std::vector<LeanStory> each;
        for (const LeanStories::Wanted &row : wanted)
            each.push_back(LeanStories::read(session, row.subject, row.id, row.input, now));
        const std::unique_ptr<RecordReadBeside> beside = RecordReadBeside::open(session, 3);
        EXPECT_NE(beside, nullptr);
        return std::pair(LeanStories::readAll(session, wanted, now, beside.get()), each);
    }));
    ASSERT_EQ(together.size(), wanted.size());
    for (std::size_t index = 0; index < wanted.size(); ++index)
        EXPECT_EQ(together[index], alone[index]) << "row " << index;
    EXPECT_EQ(together[7].warnings, std::vector<std::string>{"Warning 7"});
}

// Every kind of thing a story's progress is read from, one kind to a
// story, all read together: each story's progress and row must be what a
// read of that story alone gives, with nothing of one story in another's.
TEST_F(LeanStoryTest, EachKindOfProgressReadTogetherIsAsReadAlone)
{
    const Surface shop = add(surfaceRecord("Shop"));
    const RoleConversation developer = add(conversationRecord());
    const auto show = [&](const Item &story) { return add(showRecord(story.id, shop.id, developer.id, "the cart")); };
    const auto gateRun = [&](const Item &story, std::optional<GateResult> result) {
        add(GateRun(GateKind::story, story.id, "abc", GateRequester::developer, clock.now() - 5min,
                    result ? std::optional<Date>(clock.now()) : std::nullopt, result));
    };
    const auto stretch = [&](StretchSubjectKind kind, const QUuid &subject, StretchKind what) {
        return add(Stretch(kind, subject, what, clock.now()));
    };
    struct Case {
        const char *name;
        bool story;
        std::function<void(Item &)> give;
        // Whether what it gives counts for nothing in the progress.
        bool countsForNothing = false;
    };
    const std::vector<Case> cases{
        {"a completion", true, [&](Item &story) { complete(story, StoryStage::subtasks); }},
        {"a live and a deleted subtask", true,
         [&](Item &story) {
             add(subtaskRecord(story.id, 0, "pay"));
             remove<Subtask>(add(subtaskRecord(story.id, 1, "refund")).id);
         }},
        {"a show waiting", true, [&](Item &story) { show(story); }},
        {"a show judged", true,
         [&](Item &story) {
             Show judged = showRecord(story.id, shop.id, developer.id, "the basket");
             judged.verdict = ShowVerdict::approved;
             judged.verdictAt = clock.now();
             add(std::move(judged));
         }},
        {"an open input", true, [&](Item &story) { open(InputKind::direction, story.id, clock.now()); }},
        {"an input about its show", true, [&](Item &story) { open(InputKind::look, show(story).id, clock.now()); }},
        {"an input about a question its conversation asked", true,
         [&](Item &story) {
             const RoleConversation asker = conversationAbout(story, ConversationRole::developer);
             open(InputKind::answer, add(questionRecord(asker.id, "Which card?")).id, clock.now());
         }},
        {"a gate run passed", true, [&](Item &story) { gateRun(story, GateResult::green); }},
        {"a gate run failed", true, [&](Item &story) { gateRun(story, GateResult::red); }},
        {"a gate running", true,
         [&](Item &story) {
             gateRun(story, std::nullopt);
             complete(story, StoryStage::gate);
         }},
        {"an agent working", true,
         [&](Item &story) { stretch(StretchSubjectKind::story, story.id, StretchKind::working); }},
        {"background work", true,
         [&](Item &story) { stretch(StretchSubjectKind::story, story.id, StretchKind::backgroundTask); }},
        {"a gate stretch", true,
         [&](Item &story) { stretch(StretchSubjectKind::story, story.id, StretchKind::runningGate); }},
        {"its developer working", true,
         [&](Item &story) {
             const RoleConversation own = add(conversationRecord());
             story.developerConversationID = own.id;
             runTask(store->update(story));
             stretch(StretchSubjectKind::conversation, own.id, StretchKind::working);
         }},
        {"an ended stretch and one that counts for nothing", true,
         [&](Item &story) {
             Stretch ended = stretch(StretchSubjectKind::story, story.id, StretchKind::working);
             ended.endedAt = clock.now();
             runTask(store->update(ended));
             stretch(StretchSubjectKind::story, story.id, StretchKind::waitingForInput);
         },
         true},
        {"a planning item with a conversation", false,
         [&](Item &item) { conversationAbout(item, ConversationRole::planner); }},
        {"a planning item waiting", false, [&](Item &item) { open(InputKind::direction, item.id, clock.now()); }},
        {"nothing", true, [](Item &) {}, true},
    };
    std::vector<Item> stories;
    for (const Case &each : cases) {
        Item story = add(itemRecord(each.name, each.story ? std::optional(Resolution::story) : std::nullopt));
        clock.advance(1min);
        each.give(story);
        stories.push_back(story);
    }
    // Enough plain stories that the read takes more than one batch.
    std::vector<LeanStories::Wanted> wanted;
    for (int index = 0; index < 230; ++index)
        wanted.push_back({add(itemRecord("Plain", Resolution::story)).id, std::nullopt, std::nullopt});
    for (const Item &story : stories)
        wanted.push_back({story.id, std::nullopt, std::nullopt});
    clock.advance(1h);
    const Date now = clock.now();
    std::vector<QUuid> ids;
    for (const LeanStories::Wanted &row : wanted)
        ids.push_back(row.subject);

    const auto [together, alone, progresses, each] = runTask(store->perform([&](StoreSession &session) {
        std::vector<LeanStory> rows;
        std::map<QUuid, StoryProgress> single;
        for (const LeanStories::Wanted &row : wanted) {
            rows.push_back(LeanStories::read(session, row.subject, row.id, row.input, now));
            single.emplace(row.subject, storyProgress(session, row.subject));
        }
        return std::tuple(LeanStories::readAll(session, wanted, now), rows,
                          storyProgressOf(session, ids, latestWarningsOf(session, ids)), single);
    }));
    ASSERT_EQ(together.size(), wanted.size());
    ASSERT_EQ(progresses.size(), each.size());
    const StoryProgress &empty = each.at(stories.back().id);
    for (std::size_t index = 0; index < stories.size(); ++index) {
        SCOPED_TRACE(cases[index].name);
        const std::size_t row = wanted.size() - stories.size() + index;
        EXPECT_EQ(together[row], alone[row]);
        const StoryProgress &single = each.at(stories[index].id);
        EXPECT_EQ(progresses.at(stories[index].id), single);
        if (cases[index].story) {
            StoryProgress bare = single;
            bare.story = empty.story;
            EXPECT_EQ(bare == empty, cases[index].countsForNothing) << "what the case gives counts in the progress";
        }
    }
}

// The rows of shows name their input, and are read lighter for it: each
// must still be what a read of it alone gives, whatever state its story is
// in, whether what that state holds draws on the row or not.
TEST_F(LeanStoryTest, RowsThatNameTheirInputReadLighterAreEachAsReadAlone)
{
    const Surface shop = add(surfaceRecord("Shop"));
    const RoleConversation developer = add(conversationRecord());
    const Epic epic = add(epicRecord("Payments"));
    const auto show = [&](const Item &story, std::optional<QUuid> subtask = std::nullopt) {
        Show made = showRecord(story.id, shop.id, developer.id, "the cart");
        made.subtaskID = subtask;
        return add(std::move(made));
    };
    const auto warn = [&](EventSubjectKind kind, const QUuid &subject, const std::string &detail) {
        return add(Event(clock.now(), EventKind::warning, kind, subject, {}, {}, detail));
    };
    const auto gateRun = [&](const Item &story, std::optional<GateResult> result) {
        add(GateRun(GateKind::story, story.id, "abc", GateRequester::developer, clock.now() - 5min,
                    result ? std::optional<Date>(clock.now()) : std::nullopt, result));
    };
    const auto stretch = [&](StretchSubjectKind kind, const QUuid &subject, StretchKind what) {
        return add(Stretch(kind, subject, what, clock.now()));
    };
    const auto withDeveloper = [&](Item &story) {
        const RoleConversation own = add(conversationRecord());
        story.developerConversationID = own.id;
        runTask(store->update(story));
        return own;
    };
    // At review, whose segment shows whether the person or an agent has
    // the turn.
    const auto toReview = [&](Item &story) {
        for (const StoryStage stage : {StoryStage::draft, StoryStage::subtasks, StoryStage::build})
            complete(story, stage);
    };
    const auto throughReview = [&](Item &story) {
        toReview(story);
        complete(story, StoryStage::review);
    };
    struct Case {
        const char *name;
        bool story;
        std::function<void(Item &)> give;
        // Whether what it gives draws nothing on the row.
        bool drawsNothing = false;
    };
    const std::vector<Case> cases{
        {"queued, nothing more", true, [](Item &) {}, true},
        {"started: drafted, an agent working", true,
         [&](Item &story) {
             complete(story, StoryStage::draft);
             stretch(StretchSubjectKind::story, story.id, StretchKind::working);
         }},
        {"done: merged, a show approved", true,
         [&](Item &story) {
             Show judged = showRecord(story.id, shop.id, developer.id, "the basket");
             judged.verdict = ShowVerdict::approved;
             judged.verdictAt = clock.now();
             add(std::move(judged));
             for (const StoryStage stage : {StoryStage::draft, StoryStage::subtasks, StoryStage::merged})
                 complete(story, stage);
         }},
        {"a live and a deleted subtask, each warned", true,
         [&](Item &story) {
             const Subtask pay = add(subtaskRecord(story.id, 0, "pay"));
             const Subtask gone = add(subtaskRecord(story.id, 1, "refund"));
             warn(EventSubjectKind::subtask, pay.id, "Slow page");
             warn(EventSubjectKind::subtask, gone.id, "Refund broke");
             remove<Subtask>(gone.id);
         }},
        {"a warning repeated and one deleted", true,
         [&](Item &story) {
             warn(EventSubjectKind::story, story.id, "No test ran");
             warn(EventSubjectKind::story, story.id, "No test ran");
             remove<Event>(warn(EventSubjectKind::story, story.id, "Dropped").id);
         }},
        {"a deleted show and a deleted warning", true,
         [&](Item &story) {
             remove<Show>(show(story).id);
             remove<Event>(warn(EventSubjectKind::story, story.id, "Gone").id);
         },
         true},
        {"a look at its subtask's show", true,
         [&](Item &story) {
             const Subtask pay = add(subtaskRecord(story.id, 0, "pay"));
             complete(story, StoryStage::draft);
             open(InputKind::look, show(story, pay.id).id, clock.now());
         }},
        {"a direction on the story, not named", true,
         [&](Item &story) { open(InputKind::direction, story.id, clock.now()); }, true},
        {"an answer holding it up, to its developer's question", true,
         [&](Item &story) {
             toReview(story);
             const RoleConversation own = withDeveloper(story);
             Input answer = inputRecord(InputKind::answer, add(questionRecord(own.id, "Which card?")).id);
             answer.holdsUp = story.id;
             add(std::move(answer));
         }},
        {"a gate running", true,
         [&](Item &story) {
             throughReview(story);
             gateRun(story, std::nullopt);
         }},
        {"a gate failed", true,
         [&](Item &story) {
             throughReview(story);
             gateRun(story, GateResult::red);
         }},
        {"background work and a gate stretch alone", true,
         [&](Item &story) {
             stretch(StretchSubjectKind::story, story.id, StretchKind::backgroundTask);
             stretch(StretchSubjectKind::story, story.id, StretchKind::runningGate);
         },
         true},
        {"its developer working", true,
         [&](Item &story) {
             toReview(story);
             stretch(StretchSubjectKind::conversation, withDeveloper(story).id, StretchKind::working);
         }},
        {"an ended working stretch", true,
         [&](Item &story) {
             Stretch ended = stretch(StretchSubjectKind::story, story.id, StretchKind::working);
             ended.endedAt = clock.now();
             runTask(store->update(ended));
         },
         true},
        {"in an epic", true,
         [&](Item &story) {
             story.epicID = epic.id;
             runTask(store->update(story));
         }},
        {"a planning item with a conversation", false,
         [&](Item &item) { conversationAbout(item, ConversationRole::planner); }},
        {"a planning item an agent works on", false,
         [&](Item &item) { stretch(StretchSubjectKind::story, item.id, StretchKind::working); }},
    };
    // Enough plain stories that the rows take more than one part.
    std::vector<LeanStories::Wanted> wanted;
    for (int index = 0; index < 230; ++index) {
        const Item plain = add(itemRecord("Plain", Resolution::story));
        wanted.push_back({plain.id, show(plain).id, LeanStories::InputChoice(std::optional<Input>())});
    }
    const std::size_t first = wanted.size();
    for (const Case &each : cases) {
        Item story = add(itemRecord(each.name, each.story ? std::optional(Resolution::story) : std::nullopt));
        const Show queued = show(story);
        each.give(story);
        // As the page asks: a queued show names no input; a showing one
        // names the first open input about it.
        wanted.push_back({story.id, queued.id, LeanStories::InputChoice(std::optional<Input>())});
        const Input look = open(InputKind::look, show(story).id, clock.now());
        wanted.push_back({story.id, look.aboutID, LeanStories::InputChoice(std::optional<Input>(look))});
    }
    clock.advance(1h);
    const Date now = clock.now();

    const auto [lighter, onSession, alone] = runTask(store->perform([&wanted, now](StoreSession &session) {
        std::vector<LeanStory> each;
        for (const LeanStories::Wanted &row : wanted)
            each.push_back(LeanStories::read(session, row.subject, row.id, row.input, now));
        const std::unique_ptr<RecordReadBeside> beside = RecordReadBeside::open(session, 2);
        EXPECT_NE(beside, nullptr);
        return std::tuple(LeanStories::readNamed(session, wanted, now, beside.get()),
                          LeanStories::readNamed(session, wanted, now), each);
    }));
    ASSERT_EQ(lighter.size(), wanted.size());
    ASSERT_EQ(onSession.size(), wanted.size());
    for (std::size_t index = 0; index < wanted.size(); ++index) {
        EXPECT_EQ(lighter[index], alone[index]) << "row " << index;
        EXPECT_EQ(onSession[index], alone[index]) << "row " << index << " read on the session alone";
    }
    // What a queued row draws, apart from whose row it is.
    const auto drawn = [](LeanStory row) {
        row.id = row.subject = QUuid();
        row.title.clear();
        return row;
    };
    for (std::size_t index = 0; index < cases.size(); ++index) {
        SCOPED_TRACE(cases[index].name);
        const LeanStory &queued = alone[first + 2 * index];
        EXPECT_EQ(queued.input, std::nullopt) << "a queued row names no input";
        EXPECT_EQ(alone[first + 2 * index + 1].input, InputKind::look);
        if (cases[index].story)
            EXPECT_EQ(drawn(queued) == drawn(alone[first]), cases[index].drawsNothing)
                << "what the case gives draws on the row";
    }
}

} // namespace
} // namespace quorl::testing
