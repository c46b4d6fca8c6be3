#include "app/conversations/conversation_runtime.h"
#include "core/conversations/conversation_repository.h"
#include "core/files/file_access.h"
#include "core/json/state_json.h"
#include "lifecycle/engine/engine_task.h"
#include "lifecycle/engine/queue/lifecycle_queue.h"
#include "pick_up_fixture.h"
#include "record/operations/stage_completion_operations.h"
#include "record/queries/history_queries.h"
#include "record/queries/work_queries.h"
#include "record/types/event.h"
#include "support/failure_of.h"
#include "support/wait_until.h"

#include <QTemporaryDir>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The real engine of a git project with the fake bridge, and a queue whose
// stall watch the test runs by hand on the fixture's clock.
class StallWatchTest : public PickUpTest {
protected:
    ~StallWatchTest() override
    {
        if (queue)
            finishQueue(*queue);
    }

    void openQueue()
    {
        openEngine();
        queue = std::make_shared<LifecycleQueue>(engine());
    }
    void watch(const std::vector<Epic> &running, const std::vector<Epic> &awaitingCard = {})
    {
        runTask(queue->watchStalls(running, awaitingCard, {}, clock.now()));
    }
    std::vector<LifecycleStalls::Stall> stalls(const std::vector<Epic> &running,
                                               const std::vector<Epic> &awaitingCard = {})
    {
        return runTask(queue->stalls(running, awaitingCard, {}));
    }
    // The stall envelopes the bridge was sent for the conversation.
    std::vector<std::string> nudges(const QUuid &conversation) const
    {
        std::vector<std::string> found;
        for (const std::string &text : turns(conversation))
            if (holds(text, "<quorl-agent-message from=\"quorl\" kind=\"stalled\" title=\"Quorl\">"))
                found.push_back(text);
        return found;
    }
    // The stall warnings among the subject's warnings.
    std::vector<std::string> stallWarnings(const QUuid &subject)
    {
        std::vector<std::string> found = warnings(subject);
        std::erase_if(found, [](const std::string &text) { return !text.starts_with("Stalled:"); });
        return found;
    }
    Epic fetched(const Epic &epic) { return *runTask(store().fetch<Epic>(epic.id)); }
    bool quiet(const std::shared_ptr<ConversationRuntime> &runtime)
    {
        return waitUntil([&] { return LifecycleStalls::isQuiet(*runtime); });
    }
    // A saved conversation working in another folder, for before open().
    Conversation memberIn(ConversationRole role, const fs::path &folder)
    {
        ConversationRepository repository(state / "quorl.sqlite");
        Conversation conversation = Conversation::create(Provider::claude, folder.string(), clock.now());
        conversation.title = "New conversation";
        conversation.role = role;
        repository.save(conversation);
        return conversation;
    }

    std::shared_ptr<LifecycleQueue> queue;
};

// An epic picked up by the engine whose one story is picked up too: its
// coordinator and developer are live and have finished their first turns.
class StalledStoryTest : public StallWatchTest {
protected:
    void SetUp() override
    {
        openQueue();
        epic = startedEpic("Search");
        picked = runTask(engine().pickUpEpic(epic.id));
        epic = fetched(epic);
        item = story("Index", epic.id);
        pickedStory = runTask(engine().pickUpStory(item.id));
        ASSERT_TRUE(quiet(lead().conversation));
        ASSERT_TRUE(quiet(developer().conversation));
    }
    const LifecycleStalls::Quiet &memory() { return queue->quiet.at(item.id); }

    Epic epic = epicRecord("Search");
    Item item = itemRecord("Index");
    std::optional<PickedUp> picked;
    std::optional<PickedUp> pickedStory;
    PickedUp &lead() { return *picked; }
    PickedUp &developer() { return *pickedStory; }
};

TEST_F(StalledStoryTest, TheLadderClimbsAfterQuietStretchesWarnsOnceAndRestartsOnANewCommit)
{
    const QUuid developerID = developer().conversation->id();
    const QUuid leadID = lead().conversation->id();

    watch({epic});
    ASSERT_TRUE(queue->quiet.contains(item.id));
    EXPECT_EQ(memory().since, clock.now());
    EXPECT_EQ(memory().step, 0);
    const std::string key = memory().key;
    EXPECT_EQ(key, "build " + git(developer().environment.path, {"rev-parse", "HEAD"}));

    clock.advance(179s);
    watch({epic});
    EXPECT_EQ(memory().step, 0);
    clock.advance(1s);
    watch({epic});
    EXPECT_EQ(memory().step, 1);
    EXPECT_EQ(memory().told, developerID);
    ASSERT_TRUE(waitUntil([&] { return nudges(developerID).size() == 1; }));
    EXPECT_TRUE(holds(nudges(developerID)[0], "Your turn ended and \u2018Index\u2019 is not finished: it stands at "
                                              "build, nothing waits on the person, no gate is running and no "
                                              "question of yours is out."));
    ASSERT_TRUE(quiet(developer().conversation));

    clock.advance(180s);
    watch({epic});
    ASSERT_TRUE(waitUntil([&] { return nudges(leadID).size() == 1; }));
    EXPECT_TRUE(holds(nudges(leadID)[0], "The developer of \u2018Index\u2019 in \u2018Search\u2019 has stopped at "
                                         "build without finishing or asking anything, and Quorl\u2019s nudge did "
                                         "not move it. Its conversation is "
                                             + lower(developerID) + "."));
    ASSERT_TRUE(quiet(lead().conversation));

    // The coordinator at work keeps the wait from running out.
    lead().conversation->setTurnID("turn-9");
    clock.advance(180s);
    watch({epic});
    EXPECT_EQ(memory().since, clock.now());
    lead().conversation->setTurnID(std::nullopt);
    clock.advance(179s);
    watch({epic});
    EXPECT_TRUE(stallWarnings(item.id).empty());
    clock.advance(1s);
    watch({epic});
    EXPECT_EQ(stallWarnings(item.id),
              (std::vector<std::string>{"Stalled: its developer stopped at build without finishing or asking, and "
                                        "telling it and the coordinator did not move it."}));
    EXPECT_EQ(memory().step, 3);
    EXPECT_FALSE(memory().told);

    // Spent: nothing more, however long, also after a spell out of sight.
    clock.advance(1000s);
    watch({epic});
    watch({});
    EXPECT_FALSE(memory().since);
    clock.advance(1000s);
    watch({epic});
    EXPECT_EQ(stallWarnings(item.id).size(), 1u);
    EXPECT_EQ(nudges(developerID).size(), 1u);
    EXPECT_EQ(nudges(leadID).size(), 1u);

    // A commit in the worktree is a new situation: the ladder starts again.
    writeFileAtomically(fs::path(developer().environment.path) / "index.txt", "index");
    git(developer().environment.path, {"add", "."});
    git(developer().environment.path, {"commit", "-q", "-m", "Index"});
    watch({epic});
    EXPECT_NE(memory().key, key);
    EXPECT_EQ(memory().step, 0);
    clock.advance(180s);
    watch({epic});
    ASSERT_TRUE(waitUntil([&] { return nudges(developerID).size() == 2; }));
}

// A clock set back (by hand, or stepped by NTP) leaves the quiet counted
// from a time still to come: it counts again from the new time, so the
// ladder climbs three minutes on, not once the clock has caught up.
TEST_F(StalledStoryTest, TheLadderClimbsThreeMinutesAfterTheClockIsSetBack)
{
    const QUuid developerID = developer().conversation->id();
    const QUuid leadID = lead().conversation->id();
    const std::pair<std::chrono::hours, QUuid> steps[] = {{1h, developerID}, {24h * 365, leadID}};
    watch({epic});
    int step = 0;
    for (const auto &[back, told] : steps) {
        SCOPED_TRACE(back.count());
        clock.set(clock.now() - back);
        watch({epic});
        EXPECT_EQ(memory().since, clock.now());
        EXPECT_EQ(memory().step, step);
        clock.advance(180s);
        watch({epic});
        EXPECT_EQ(memory().step, ++step);
        ASSERT_TRUE(waitUntil([&] { return nudges(told).size() == 1; }));
        ASSERT_TRUE(quiet(told == leadID ? lead().conversation : developer().conversation));
    }
}

// The heads of a look are read side by side: each stall still keys by the
// commit of its own developer's checkout.
TEST_F(StalledStoryTest, EachStalledDeveloperIsKeyedByItsOwnCheckout)
{
    const Item second = story("Ranking", epic.id);
    PickedUp ranking = runTask(engine().pickUpStory(second.id));
    ASSERT_TRUE(quiet(ranking.conversation));
    const fs::path rankingPath(ranking.environment.path);
    writeFileAtomically(rankingPath / "ranking.txt", "ranking");
    git(rankingPath, {"add", "."});
    git(rankingPath, {"commit", "-q", "-m", "Ranking"});

    std::map<QUuid, std::string> keys;
    for (const LifecycleStalls::Stall &stall : stalls({epic}))
        keys[stall.subject] = stall.key;
    EXPECT_EQ(keys[item.id], "build " + git(developer().environment.path, {"rev-parse", "HEAD"}));
    EXPECT_EQ(keys[second.id], "build " + git(rankingPath, {"rev-parse", "HEAD"}));
    EXPECT_NE(keys[item.id], keys[second.id]);
}

TEST_F(StalledStoryTest, ADormantStoryKeepsItsStepAndACancellingCoordinatorIsPassedOver)
{
    const QUuid leadID = lead().conversation->id();
    watch({epic});
    clock.advance(180s);
    watch({epic});
    ASSERT_TRUE(waitUntil([&] { return nudges(developer().conversation->id()).size() == 1; }));
    ASSERT_TRUE(quiet(developer().conversation));

    // The developer works again: the story is in hand and out of sight.
    developer().conversation->setTurnID("turn-2");
    clock.advance(60s);
    watch({epic});
    EXPECT_FALSE(memory().since);
    EXPECT_EQ(memory().step, 1);
    developer().conversation->setTurnID(std::nullopt);
    watch({epic});
    EXPECT_EQ(memory().since, clock.now());

    lead().conversation->cancelRequested = true;
    clock.advance(180s);
    watch({epic});
    EXPECT_EQ(stallWarnings(item.id).size(), 1u);
    EXPECT_TRUE(nudges(leadID).empty());
    lead().conversation->cancelRequested = false;
}

TEST_F(StalledStoryTest, TheTickWatchesOnlyWhileNoUsageLimitHoldsTheAccount)
{
    queue->limitHeld = [] { return true; };
    runTask(queue->tick());
    EXPECT_FALSE(queue->quiet.contains(item.id));
    queue->limitHeld = [] { return false; };
    runTask(queue->tick());
    ASSERT_TRUE(queue->quiet.contains(item.id));
    EXPECT_EQ(memory().since, clock.now());
}

TEST_F(StalledStoryTest, AWarningThatCannotBeRecordedIsRecordedAtTheNextTick)
{
    queue->quietAfter = 60;
    lead().conversation->cancelRequested = true;
    watch({epic});
    clock.advance(60s);
    watch({epic});
    ASSERT_TRUE(waitUntil([&] { return nudges(developer().conversation->id()).size() == 1; }));
    ASSERT_TRUE(quiet(developer().conversation));

    runSQL("CREATE TEMP TRIGGER refuse_stall BEFORE INSERT ON events WHEN NEW.detail LIKE 'Stalled:%' "
           "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
    clock.advance(60s);
    EXPECT_FALSE(failureOf([&] { watch({epic}); }).empty());
    EXPECT_TRUE(stallWarnings(item.id).empty());
    EXPECT_EQ(memory().step, 2);

    runSQL("DROP TRIGGER refuse_stall");
    clock.advance(30s);
    watch({epic});
    EXPECT_EQ(stallWarnings(item.id).size(), 1u);
    EXPECT_EQ(memory().step, 3);
    clock.advance(600s);
    watch({epic});
    EXPECT_EQ(stallWarnings(item.id).size(), 1u);
    lead().conversation->cancelRequested = false;
}

// Stories whose developer and coordinator are saved conversations of the
// project, each rule of the developer ladder set up on a story of its own.
class DeveloperRulesTest : public StallWatchTest {
protected:
    DeveloperRulesTest()
    {
        developerMember = member(ConversationRole::developer);
        coordinatorMember = member(ConversationRole::coordinator);
        asking = member(ConversationRole::developer, ConversationAbout{ConversationAboutKind::story, fixedID("51")});
        askingElsewhere =
            member(ConversationRole::developer, ConversationAbout{ConversationAboutKind::story, fixedID("52")});
    }

    Conversation developerMember;
    Conversation coordinatorMember;
    Conversation asking;
    Conversation askingElsewhere;
};

TEST_F(DeveloperRulesTest, EachRuleSaysWhetherTheStoryIsInHandAndOnlyAStoppedDeveloperStalls)
{
    openQueue();
    const std::shared_ptr<ConversationRuntime> coordinator = engine().runtime(coordinatorMember.id);
    ASSERT_TRUE(coordinator);
    ASSERT_TRUE(engine().runtime(developerMember.id));
    const Epic epic = runTask(store().insert(epicRecord("Search")));
    const Surface surface = runTask(store().insert(surfaceRecord("Web")));
    row(developerMember);
    row(coordinatorMember);
    for (const auto &[leading, by] : {std::pair{"51", asking}, std::pair{"52", askingElsewhere}}) {
        Item asked = itemRecord("Index", Resolution::story);
        asked.id = fixedID(leading);
        asked.epicID = epic.id;
        runTask(store().insert(std::move(asked)));
        row(by);
    }
    std::vector<Show> pendingShows;
    const QUuid gone = QUuid::createUuid();
    row(gone, ConversationRole::developer);
    row(fixedID("77"), ConversationRole::projectManager);

    struct Case {
        const char *name;
        std::function<void(Item &)> prepare;
        bool stall;
        bool inHand;
        std::set<QUuid> persons = {};
    };
    const auto question = [&](const Conversation &by, std::string_view leading, std::optional<QUuid> target) {
        return [&, target, leading](Item &item) {
            item.id = fixedID(leading);
            item.developerConversationID = by.id;
            Question asked = questionRecord(by.id, "Which index?");
            asked.route = target == coordinatorMember.id ? QuestionRoute::coordinator : QuestionRoute::projectManager;
            asked.targetConversationID = target;
            runTask(store().insert(std::move(asked)));
        };
    };
    const std::vector<Case> cases{
        {"a dropped item", [](Item &item) { item.resolution = Resolution::wontDo; }, false, false},
        {"no developer", [](Item &item) { item.developerConversationID.reset(); }, false, false},
        {"a merged story",
         [&](Item &item) {
             item = runTask(store().insert(std::move(item)));
             runTask(store().insert(
                 StageCompletion(Stage::story(StoryStage::merged), item.id, clock.now(), Party::quorl())));
         },
         false, false},
        {"a gone developer", [&](Item &item) { item.developerConversationID = gone; }, false, false},
        {"an input waits on the person", [](Item &) {}, false, true, {developerMember.id}},
        {"the queue gates it", [&](Item &item) { queue->gating.insert(item.id); }, false, true},
        {"its gate runs",
         [&](Item &item) {
             item.id = QUuid::createUuid();
             runTask(store().insert(
                 GateRun(GateKind::story, item.id, "abc", GateRequester::quorl, clock.now())));
         },
         false, true},
        {"its show is installing",
         [&](Item &item) {
             item.id = QUuid::createUuid();
             Show show = showRecord(item.id, surface.id, developerMember.id, "The list");
             show.install = InstallResult::installing;
            show.installAt = clock.now();
             pendingShows.push_back(show);
         },
         false, true},
        {"its question waits on the coordinator", question(asking, "51", coordinatorMember.id), false, false},
        {"its question waits on another", question(askingElsewhere, "52", fixedID("77")), false, true},
        {"its developer works", [&](Item &) { engine().runtime(developerMember.id)->setTurnID("t"); }, false, true},
        {"its developer stopped", [&](Item &) { engine().runtime(developerMember.id)->setTurnID(std::nullopt); },
         true, true},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        Item item = itemRecord("Index", Resolution::story);
        item.epicID = epic.id;
        item.developerConversationID = developerMember.id;
        pendingShows.clear();
        test.prepare(item);
        if (runTask(store().fetch<Item>(item.id)))
            item = runTask(store().update(std::move(item)));
        else
            item = runTask(store().insert(std::move(item)));
        for (Show &show : pendingShows)
            runTask(store().insert(std::move(show)));
        const LifecycleQueue::DeveloperStall answer =
            runTask(queue->developer(StoryOutline::of(item), epic, coordinator, LifecycleQueue::persons(test.persons)));
        EXPECT_EQ(bool(answer.stall), test.stall);
        EXPECT_EQ(answer.inHand, test.inHand);
        if (answer.stall) {
            EXPECT_EQ(answer.stall->key, answer.stall->key.substr(0, answer.stall->key.find(' ')) + " ");
            ASSERT_EQ(answer.stall->steps.size(), 2u);
            EXPECT_EQ(answer.stall->steps[1].conversation, coordinator->id());
            const LifecycleQueue::DeveloperStall alone =
                runTask(queue->developer(StoryOutline::of(item), std::nullopt, nullptr, LifecycleQueue::persons({})));
            ASSERT_TRUE(alone.stall);
            EXPECT_EQ(alone.stall->steps.size(), 1u);
            EXPECT_TRUE(alone.stall->warning.text.ends_with("and telling it did not move it."));
        }
        queue->gating.clear();
    }
}

// A running epic whose coordinator is a saved, quiet conversation.
class EpicStallsTest : public StallWatchTest {
protected:
    EpicStallsTest()
    {
        coordinatorMember =
            member(ConversationRole::coordinator, ConversationAbout{ConversationAboutKind::epic, fixedID("e1")});
        asker = member(ConversationRole::developer);
        retroMember = member(ConversationRole::retro, ConversationAbout{ConversationAboutKind::epic, fixedID("e1")});
    }
    Epic runningEpic(bool tonight)
    {
        Epic made = epicRecord("Search");
        made.id = fixedID("e1");
        made.tonight = tonight;
        made.pickedUpAt = clock.now();
        made = runTask(store().insert(std::move(made)));
        row(coordinatorMember);
        row(asker);
        return made;
    }

    Conversation coordinatorMember;
    Conversation asker;
    Conversation retroMember;
};

TEST_F(EpicStallsTest, QuestionsPreemptTheIdleLadderAndAnyGateOrTheFreshnessDecideIt)
{
    openQueue();
    const Epic epic = runningEpic(false);
    const std::string freshness = "- The freshness check is not in, so no story starts: call freshness_check.";

    std::vector<LifecycleStalls::Stall> found = stalls({epic});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].key, freshness);
    EXPECT_TRUE(holds(found[0].steps.at(0).text, "Nothing in \u2018Search\u2019 has moved for 3 minutes: no "
                                                 "conversation is working"));
    EXPECT_EQ(found[0].warning.text, "Stalled: nothing is moving and its coordinator, told, did not get it going. "
                                     "The freshness check is not in, so no story starts: call freshness_check.");

    struct Case {
        const char *name;
        std::function<void()> change;
        std::function<void()> undo;
    };
    const std::vector<Case> quiet{
        {"a queue gate in flight", [&] { queue->gating.insert(fixedID("9")); }, [&] { queue->gating.clear(); }},
        {"an input about the coordinator",
         [&] { runTask(store().insert(inputRecord(InputKind::answer, coordinatorMember.id))); },
         [&] { runSQL("DELETE FROM inputs"); }},
        {"the coordinator at work", [&] { engine().runtime(coordinatorMember.id)->setTurnID("t"); },
         [&] { engine().runtime(coordinatorMember.id)->setTurnID(std::nullopt); }},
    };
    for (const Case &test : quiet) {
        SCOPED_TRACE(test.name);
        test.change();
        EXPECT_TRUE(stalls({epic}).empty());
        test.undo();
    }
    // A gate of the engine's own keeps it quiet as well; its task stays
    // tracked, so the questions below run beside it.
    engine().trackGateTask(QUuid::createUuid(), EngineTask::start(nullptr, [](CancellationToken) -> QCoro::Task<void> {
        co_return;
    }));
    EXPECT_TRUE(stalls({epic}).empty());

    Question first = questionRecord(asker.id, "Which\nindex?");
    first.route = QuestionRoute::coordinator;
    first.targetConversationID = coordinatorMember.id;
    first = runTask(store().insert(std::move(first)));
    found = stalls({epic});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].key, "questions " + uppercaseUUID(first.id));
    EXPECT_TRUE(found[0].steps.at(0).text.starts_with("1 question routed to you on \u2018Search\u2019 has no "
                                                      "answer, and whoever asked may be waiting:\n\n- "
                                                      + lower(first.id) + ": Which \u00b7 index?\n\n"))
        << found[0].steps.at(0).text;
    Question second = questionRecord(asker.id, "And the other?");
    second.route = QuestionRoute::coordinator;
    second.targetConversationID = coordinatorMember.id;
    second.askedAt = clock.now() + 1s;
    second = runTask(store().insert(std::move(second)));
    found = stalls({epic});
    EXPECT_EQ(found.at(0).key, "questions " + uppercaseUUID(first.id) + " " + uppercaseUUID(second.id));
    EXPECT_TRUE(found[0].steps.at(0).text.starts_with("2 questions routed to you on \u2018Search\u2019 have no"));
    EXPECT_EQ(found[0].warning.text, "Stalled: its coordinator has not answered 2 questions routed to it.");
}

TEST_F(EpicStallsTest, ATonightEpicNeverWaitsForTheFreshnessCheck)
{
    openQueue();
    const Epic epic = runningEpic(true);
    const std::vector<LifecycleStalls::Stall> found = stalls({epic});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].key, "- Every story is merged and its epic gate has not gone green.");
}

TEST_F(EpicStallsTest, AQuietRetroWithoutItsCardIsToldThenItsCoordinatorWhenThereIsOne)
{
    openQueue();
    const Epic epic = runningEpic(false);
    row(retroMember);
    std::vector<LifecycleStalls::Stall> found = stalls({}, {epic});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].key, "retro " + uppercaseUUID(retroMember.id));
    ASSERT_EQ(found[0].steps.size(), 2u);
    EXPECT_EQ(found[0].steps[0].conversation, retroMember.id);
    EXPECT_TRUE(found[0].steps[0].text.starts_with("Your turn ended and the report card of \u2018Search\u2019 is "
                                                   "not written."));
    EXPECT_EQ(found[0].steps[1].conversation, coordinatorMember.id);
    EXPECT_TRUE(found[0].warning.text.ends_with("and telling it and the coordinator did not move it."));

    runTask(store().perform([&](StoreSession &session) { closeConversation(session, coordinatorMember.id); }));
    found = stalls({}, {epic});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].steps.size(), 1u);
    EXPECT_EQ(found[0].warning.text, "Stalled: it is ready and has no report card. Its retro stopped without "
                                     "writing one, and telling it did not move it.");

    runTask(store().insert(inputRecord(InputKind::answer, retroMember.id)));
    EXPECT_TRUE(stalls({}, {epic}).empty());
}

TEST_F(StallWatchTest, AStandAloneStoryInALiveEnvironmentHasTheDevelopersStepOnly)
{
    openQueue();
    const Item alone = story("Fix typo");
    const PickedUp picked = runTask(engine().pickUpStory(alone.id));
    ASSERT_TRUE(quiet(picked.conversation));
    const std::vector<LifecycleStalls::Stall> found = stalls({});
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].subject, alone.id);
    EXPECT_EQ(found[0].key, "build " + git(picked.environment.path, {"rev-parse", "HEAD"}));
    ASSERT_EQ(found[0].steps.size(), 1u);
    EXPECT_EQ(found[0].steps[0].conversation, picked.conversation->id());
    EXPECT_EQ(found[0].warning.text,
              "Stalled: its developer stopped at build without finishing or asking, and telling it did not move it.");
}

class ReleaseStallsTest : public StallWatchTest {
protected:
    ReleaseStallsTest()
    {
        agent = member(ConversationRole::releaseAgent);
        elsewhere = memberIn(ConversationRole::releaseAgent, fs::path(other.path().toStdString()));
    }
    QTemporaryDir other;
    Conversation agent;
    Conversation elsewhere;
};

TEST_F(ReleaseStallsTest, AnUnderWayReleaseWithAQuietAgentStallsKeyedByItsFoldersCommit)
{
    openQueue();
    row(agent);
    row(elsewhere);
    const auto release = [&](std::optional<std::string> version, const Conversation &by, bool released) {
        Release made = releaseRecord(std::move(version));
        made.startedAt = clock.now();
        made.agentConversationID = by.id;
        if (released) {
            made.releasedAt = clock.now();
            made.releasedCommit = git(project, {"rev-parse", "HEAD"});
        }
        return runTask(store().insert(std::move(made)));
    };
    release(std::nullopt, agent, false);
    release("1.0.0", agent, true);
    const Release here = release("1.1.0", agent, false);
    const Release there = release("1.2.0", elsewhere, false);

    const std::vector<LifecycleStalls::Stall> found = runTask(queue->releaseStalls(LifecycleQueue::persons({})));
    ASSERT_EQ(found.size(), 2u);
    const std::optional<Stage> stage = runTask(store().perform(
        [&](StoreSession &session) { return currentStage(session, StageSubject::release(here.id)); }));
    const std::string words = stage ? std::string(stage->rawValue()) : "done";
    EXPECT_EQ(found[0].subject, here.id);
    EXPECT_EQ(found[0].key, words + " " + git(project, {"rev-parse", "HEAD"}));
    EXPECT_TRUE(found[0].steps.at(0).text.starts_with("Your turn ended and release 1.1.0 is not out: it stands at "
                                                      + words + ", no release gate is running"));
    EXPECT_EQ(found[0].warning.text, "Stalled: its release agent stopped at " + words
                                         + " without releasing or asking, and telling it did not move it.");
    EXPECT_EQ(found[1].subject, there.id);
    EXPECT_EQ(found[1].key, words + " ");

    EXPECT_EQ(runTask(queue->releaseStalls(LifecycleQueue::persons({agent.id, there.id}))).size(), 0u);
    runTask(store().insert(GateRun(GateKind::release, here.id, "abc", GateRequester::quorl, clock.now())));
    EXPECT_EQ(runTask(queue->releaseStalls(LifecycleQueue::persons({}))).size(), 1u);
}

} // namespace
} // namespace quorl::testing
