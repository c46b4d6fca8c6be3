#include "app/conversations/conversation_runtime.h"
#include "app/model/app_shared.h"
#include "core/files/file_access.h"
#include "core/json/json_value.h"
#include "lifecycle/engine/environments/disk_space.h"
#include "lifecycle/engine/lifecycle_caller.h"
#include "lifecycle/engine/queue/lifecycle_queue.h"
#include "lifecycle/engine/tools/tool_arguments.h"
#include "project/project_queue_settings.h"
#include "queue_fixture.h"
#include "record/operations/setup_finding_operations.h"
#include "record/operations/stage_completion_operations.h"
#include "record/operations/stretch_operations.h"
#include "record/queries/history_queries.h"
#include "record/queries/person_queries.h"
#include "record/releases/release.h"
#include "record/setup/environment.h"
#include "record/setup/finding.h"
#include "record/setup/scope.h"
#include "record/types/epic.h"
#include "record/types/event.h"
#include "record/types/gate_run.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/item_scope.h"
#include "record/types/note.h"
#include "record/types/party.h"
#include "record/types/phase.h"
#include "record/types/stretch.h"
#include "support/failure_of.h"
#include "support/wait_until.h"

#include <QDateTime>

#include <filesystem>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

Date berlinTime(int year, int month, int day, int hour, int minute)
{
    const QDateTime local(QDate(year, month, day), QTime(hour, minute), berlin);
    return Date(std::chrono::milliseconds(local.toMSecsSinceEpoch()));
}

std::string utcText(Date date)
{
    return QDateTime::fromMSecsSinceEpoch(
               std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count(),
               QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-dd HH:mm"))
        .toStdString();
}

TEST(QueueStateTest, TheStateFileReadsAndWritesAsItsFormSays)
{
    QTemporaryDir folder;
    const fs::path file = fs::path(folder.path().toStdString()) / "queue.json";
    struct Case {
        std::string text;
        std::optional<QueueState> read;
    };
    const std::vector<Case> cases = {
        {R"({"paused": true})", QueueState{true, std::nullopt, std::nullopt}},
        {R"({"paused": false, "tonightRanOn": "2026-03-07", "mainSeen": null, "extra": 1})",
         QueueState{false, "2026-03-07", std::nullopt}},
        {R"({"tonightRanOn": "2026-03-07"})", std::nullopt},
        {R"({"paused": "yes"})", std::nullopt},
        {R"({"paused": true, "mainSeen": 7})", std::nullopt},
        {"not json", std::nullopt},
    };
    for (const Case &c : cases) {
        writeFileAtomically(file, c.text);
        if (c.read)
            EXPECT_EQ(QueueState::read(file), *c.read) << c.text;
        else
            EXPECT_ANY_THROW(QueueState::read(file)) << c.text;
    }
    QueueState{true, std::nullopt, "abc"}.save(file);
    const std::string saved = readWholeFile(file);
    EXPECT_LT(saved.find("\"mainSeen\""), saved.find("\"paused\""));
    EXPECT_EQ(saved.find("tonightRanOn"), std::string::npos);
    EXPECT_EQ(QueueState::read(file), (QueueState{true, std::nullopt, "abc"}));
}

TEST(QueueHoldTest, EachHoldHasItsLine)
{
    EXPECT_EQ(QueueHold::signOff("Login").text(), "Waiting for your sign-off \u00B7 Login");
    EXPECT_EQ(QueueHold::startBuild("Login").text(), "Waiting for Start build \u00B7 Login");
    EXPECT_EQ(QueueHold::setup("it broke").text(), "Stopped \u00B7 it broke");
    EXPECT_EQ(QueueHold::heldForSetup(SetupPart::tests).text(), "Set up \u00B7 tests and gates");
    EXPECT_EQ(QueueHold::paused().text(), "Queue paused");
}

TEST(QueueOrderTest, TonightStartsAtTheNextExistingTimeAndTheFirstOfTwo)
{
    struct Case {
        std::string at;
        Date now;
        std::string start;
    };
    const std::vector<Case> cases = {
        {"22:30", berlinTime(2026, 6, 1, 12, 0), "2026-06-01 20:30"},
        // The clock jumps from 02:00 to 03:00 on 29 March.
        {"2:30", berlinTime(2026, 3, 29, 12, 0), "2026-03-29 01:00"},
        // And from 03:00 back to 02:00 on 25 October: the first 02:30.
        {"02:30", berlinTime(2026, 10, 25, 12, 0), "2026-10-25 00:30"},
    };
    for (const Case &c : cases) {
        ProjectQueueSettings settings;
        settings.tonightAt = c.at;
        const auto start = LifecycleQueue::tonightStart(settings, c.now, berlin);
        ASSERT_TRUE(start) << c.at;
        EXPECT_EQ(utcText(*start), c.start) << c.at;
    }
    EXPECT_FALSE(LifecycleQueue::tonightStart(ProjectQueueSettings{}, berlinTime(2026, 6, 1, 12, 0), berlin));
    EXPECT_EQ(LifecycleQueue::day(berlinTime(2025, 3, 7, 0, 30), berlin), "2025-03-07");
}

TEST(QueueOrderTest, EpicsGoByQueueOrderThenBuildStartAndCirclesHoldNothing)
{
    Epic a = epicRecord("A"), b = epicRecord("B"), c = epicRecord("C");
    a.id = QUuid::createUuid();
    b.id = QUuid::createUuid();
    c.id = QUuid::createUuid();
    a.queueOrder = 3;
    EXPECT_TRUE(LifecycleQueue::queueOrder(a, b));
    EXPECT_FALSE(LifecycleQueue::queueOrder(b, a));
    b.queueOrder = 3;
    b.buildStartedAt = Date(1s);
    EXPECT_TRUE(LifecycleQueue::queueOrder(b, a));
    // C after A, A after B, B after A.
    c.startsAfterEpicID = a.id;
    a.startsAfterEpicID = b.id;
    b.startsAfterEpicID = a.id;
    EXPECT_TRUE(LifecycleQueue::holdsInACircle(c, {a, b, c}));
    b.startsAfterEpicID.reset();
    EXPECT_FALSE(LifecycleQueue::holdsInACircle(c, {a, b, c}));
}

TEST_F(QueueTest, APausedQueuePublishesItsHoldOnlyAndResumingForgetsFailures)
{
    openQueue();
    const Epic epic = startedEpic("Checkout");
    queue->failed[epic.id] = {clock.now(), "it failed"};
    queue->setPaused(true);
    EXPECT_NE(readWholeFile(queue->stateFile()).find("\"paused\": true"), std::string::npos);
    // Pausing pokes: its look publishes the hold.
    ASSERT_TRUE(waitUntil([&] { return queue->ticks() >= 1 && !queue->isLooking(); }));
    EXPECT_EQ(queue->hold(), QueueHold::paused());
    EXPECT_FALSE(queue->waiting());
    EXPECT_FALSE(fetched(epic).pickedUpAt);
    EXPECT_EQ(queue->failed.size(), 1u);
    const QUuid projectID = store().projectID();
    const auto stretches =
        runTask(store().perform([projectID](StoreSession &session) { return stretchesFor(session, projectID); }));
    ASSERT_EQ(stretches.size(), 1u);
    EXPECT_TRUE(stretches[0].isOpen());

    const std::size_t before = queue->ticks();
    queue->setPaused(false);
    EXPECT_TRUE(queue->failed.empty());
    ASSERT_TRUE(waitUntil([&] { return queue->ticks() > before && !queue->isLooking(); }));
    EXPECT_FALSE(queue->state().paused);
    LifecycleQueue again(engine());
    EXPECT_FALSE(again.state().paused);
}

// A state file that does not read may have said "paused": the queue starts
// nothing, keeps the file and keeps saying so until the person chooses.
TEST_F(QueueTest, AnUnreadableStateFileKeepsTheQueuePausedAndTheFileUntilThePersonActs)
{
    openEngine();
    const fs::path file = engine().store()->url().parent_path() / "queue.json";
    for (const std::string &damaged : {std::string(R"({"paused": true)"), std::string("\x01\x02 junk")}) {
        SCOPED_TRACE(damaged);
        writeFileAtomically(file, damaged);
        queue = std::make_shared<LifecycleQueue>(engine());
        EXPECT_TRUE(queue->state().paused);
        ASSERT_TRUE(queue->issue());
        EXPECT_TRUE(queue->issue()->starts_with("The queue's state at " + file.string()
                                                + " could not be read, so the queue stays paused and the file is kept "
                                                  "as it is until you resume or pause it. Cause: "))
            << *queue->issue();
        const std::string warning = *queue->issue();
        EXPECT_EQ(warning.find(".."), std::string::npos) << warning;
        // The project window's issue line says it, not only the queue's note.
        EXPECT_EQ(session->shared().startUpProblems(), std::vector{warning});

        // A look that goes well, with a tip of main to remember, leaves both.
        tick();
        queue->start();
        ASSERT_TRUE(waitUntil([&] { return queue->ticks() >= 1 && !queue->isLooking(); }));
        EXPECT_EQ(queue->hold(), QueueHold::paused());
        EXPECT_EQ(queue->issue(), warning);
        EXPECT_EQ(readWholeFile(file), damaged);

        const std::size_t before = queue->ticks();
        queue->setPaused(false);
        ASSERT_TRUE(waitUntil([&] { return queue->ticks() > before && !queue->isLooking(); }));
        EXPECT_EQ(queue->issue(), std::nullopt);
        EXPECT_TRUE(session->shared().startUpProblems().empty());
        EXPECT_FALSE(QueueState::read(file).paused);
        queue->stop();
        queue.reset();
    }
}

TEST_F(QueueTest, AProjectThatRunsByItselfPicksUpItsEpicThenStartsStoriesWithinRoom)
{
    openQueue();
    settings(R"({"quorl": {"diskFloorGB": 1}})");
    const Epic epic = startedEpic("Checkout");
    tick();
    const Epic picked = fetched(epic);
    ASSERT_TRUE(picked.pickedUpAt) << queue->issue().value_or("");
    EXPECT_TRUE(picked.coordinatorConversationID);
    EXPECT_TRUE(picked.environmentID);

    const Phase first = phase(picked, 0);
    const Item a = storyIn(picked, first, "Basket", 0);
    const Item b = storyIn(picked, first, "Payment", 1);
    const Item c = storyIn(picked, first, "Receipt", 2);
    tick();
    EXPECT_EQ(queue->waiting(), "\u2018Checkout\u2019 waits on its coordinator's freshness check");
    EXPECT_FALSE(fetched(a).developerConversationID);

    freshnessNote(picked);
    // Room for two environments of 1 GB above the 1 GB floor.
    for (Environment environment : liveEnvironments()) {
        environment.diskKB = 1048576;
        runTask(store().update(std::move(environment)));
    }
    queue->freeDiskKB = [] { return std::optional<std::int64_t>(3 * 1048576 + 10); };
    // Until the environments part of setup is done, stories wait for it
    // with one question to the person.
    ASSERT_TRUE(waitUntil([&] { return !session->projectSetupTask.isActive(); }));
    tick();
    EXPECT_EQ(queue->hold(), QueueHold::heldForSetup(SetupPart::environments));
    EXPECT_EQ(queue->held().size(), 3u);
    const auto asked = runTask(store().perform([](StoreSession &session) {
        return inputsAbout(session, setupFinding(session, SetupPart::environments, std::nullopt)->id, true);
    }));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].holds, a.id);
    runTask(store().perform([](StoreSession &session) { setupDone(session, SetupPart::environments, std::nullopt); }));
    tick();
    EXPECT_TRUE(fetched(a).developerConversationID)
        << queue->issue().value_or("") << queue->waiting().value_or("") << (queue->hold() ? queue->hold()->text() : "");
    EXPECT_TRUE(fetched(b).developerConversationID);
    EXPECT_FALSE(fetched(c).developerConversationID);
    EXPECT_EQ(queue->waiting(), "no free environment for \u2018Receipt\u2019");
    EXPECT_FALSE(queue->issue());
}

// The tick reads its epics once more after picking up, and only then
// weighs the running epics' stories: the epic it just picked up among them.
TEST_F(QueueTest, AnEpicPickedUpInATickHasItsStoriesWeighedInThatTick)
{
    openQueue();
    settings(R"({"quorl": {"diskFloorGB": 1}})");
    const Epic epic = startedEpic("Checkout");
    tick();
    ASSERT_TRUE(fetched(epic).pickedUpAt) << queue->issue().value_or("");
    EXPECT_EQ(queue->waiting(), "\u2018Checkout\u2019 waits on its coordinator's freshness check");
}

TEST_F(QueueTest, UnderAUsageLimitNoStoryStartsAndTheLinesSaySo)
{
    openQueue();
    const Epic epic = pickedUpEpic("Search");
    const Phase first = phase(epic, 0);
    const Item story = storyIn(epic, first, "Index", 0);
    freshnessNote(epic);
    queue->limitHeld = [] { return true; };
    tick();
    EXPECT_EQ(queue->waiting(), "a usage limit holds the account; no free environment for \u2018Index\u2019");
    EXPECT_FALSE(fetched(story).developerConversationID);
}

TEST_F(QueueTest, TheUsageLimitHoldsWhileAnyConversationShowsItAndClearsWithIt)
{
    openQueue();
    const Epic epic = pickedUpEpic("Search");
    const auto coordinator = session->runtime(*epic.coordinatorConversationID);
    ASSERT_TRUE(coordinator);
    EXPECT_FALSE(queue->limitHeld());
    coordinator->setError("Claude\u2019s subscription usage limit was reached. Resets at five.");
    EXPECT_TRUE(queue->limitHeld());
    // A slot switch or a resume clears the conversation's error.
    coordinator->setError(std::nullopt);
    EXPECT_FALSE(queue->limitHeld());
    coordinator->setError("Claude could not be reached.");
    EXPECT_FALSE(queue->limitHeld());
}

// An epic whose pick-up the record refuses, after the tick that tried it.
class RefusedPickUpTest : public QueueTest {
protected:
    Epic refusedPickUp()
    {
        openQueue();
        const Epic epic = startedEpic("Payments");
        runSQL("CREATE TRIGGER refuse_epic BEFORE UPDATE OF picked_up_at ON epics "
               "BEGIN SELECT RAISE(ABORT, 'The record refused the pick-up.'); END;");
        tick();
        return epic;
    }
};

TEST_F(RefusedPickUpTest, AFailedPickUpIsReportedOnceAndTriedAgainOnlyAfterFiveMinutes)
{
    const Epic epic = refusedPickUp();
    ASSERT_EQ(queue->failed.count(epic.id), 1u);
    const Date first = queue->failed[epic.id].at;
    const std::string why = queue->failed[epic.id].why;
    EXPECT_TRUE(why.starts_with("\u2018Payments\u2019 could not be picked up: ")) << why;
    EXPECT_EQ(queue->hold(), QueueHold::setup(why));

    clock.advance(299'900ms);
    tick();
    EXPECT_EQ(queue->failed[epic.id].at, first);
    clock.advance(100ms);
    tick();
    EXPECT_GT(queue->failed[epic.id].at, first);
    EXPECT_EQ(warnings(epic.id), std::vector<std::string>{why});

    runSQL("DROP TRIGGER refuse_epic;");
    clock.advance(300s);
    tick();
    EXPECT_TRUE(fetched(epic).pickedUpAt);
    EXPECT_FALSE(queue->failed.contains(epic.id));
}

// A failure stamped before the clock was set back would hold the work, and
// the hold, until the clock caught up: an hour or a year on.
TEST_F(RefusedPickUpTest, AFailedPickUpIsTriedAgainAtOnceWhenTheClockWasSetBack)
{
    const Epic epic = refusedPickUp();
    ASSERT_EQ(queue->failed.count(epic.id), 1u);
    const std::string why = queue->failed[epic.id].why;

    clock.set(clock.now() - 1h);
    tick();
    EXPECT_EQ(queue->failed[epic.id].at, clock.now());
    EXPECT_EQ(queue->hold(), QueueHold::setup(why));
    EXPECT_EQ(warnings(epic.id), std::vector<std::string>{why});

    runSQL("DROP TRIGGER refuse_epic;");
    clock.set(clock.now() - 24h * 365);
    tick();
    EXPECT_TRUE(fetched(epic).pickedUpAt);
    EXPECT_FALSE(queue->failed.contains(epic.id));
    EXPECT_NE(queue->hold(), QueueHold::setup(why));
}

TEST_F(QueueTest, AFailureTellsTheCoordinatorOnceWithAStoppedEnvelope)
{
    openQueue();
    const Epic epic = pickedUpEpic("Search");
    const Phase first = phase(epic, 0);
    const Item story = storyIn(epic, first, "Index", 0);
    runTask(queue->failure(story.id, EventSubjectKind::story, "\u2018Index\u2019 could not be picked up: no.", clock.now()));
    runTask(queue->failure(story.id, EventSubjectKind::story, "\u2018Index\u2019 could not be picked up: no.", clock.now()));
    EXPECT_EQ(warnings(story.id).size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return turns(*epic.coordinatorConversationID).size() >= 2; }));
    std::size_t stopped = 0;
    for (const std::string &text : turns(*epic.coordinatorConversationID))
        if (holds(text, "kind=\"stopped\""))
            ++stopped;
    EXPECT_EQ(stopped, 1u);
    const std::string told = turns(*epic.coordinatorConversationID).back();
    EXPECT_TRUE(holds(told, "Quorl tries again every 5 minutes")) << told;
}

TEST_F(QueueTest, ATenPokeBurstDuringATickGivesExactlyOneMoreTick)
{
    openQueue();
    queue->poke();
    ASSERT_TRUE(waitUntil([&] { return queue->isLooking(); }));
    for (int i = 0; i < 10; ++i)
        queue->poke();
    ASSERT_TRUE(waitUntil([&] { return !queue->isLooking() && queue->ticks() >= 2; }));
    EXPECT_EQ(queue->ticks(), 2u);
    EXPECT_FALSE(queue->issue());

    queue->start();
    ASSERT_TRUE(waitUntil([&] { return queue->ticks() >= 3 && !queue->isLooking(); }));
    const std::size_t started = queue->ticks();
    clock.advance(30s);
    ASSERT_TRUE(waitUntil([&] { return queue->ticks() > started && !queue->isLooking(); }));
    queue->stop();
    const std::size_t stopped = queue->ticks();
    queue->poke();
    clock.advance(30s);
    QCoreApplication::processEvents();
    EXPECT_EQ(queue->ticks(), stopped);
}

// A story the person started whose setup command still runs has no
// developer yet; the tick leaves it to that pick-up instead of trying it a
// second time, which failed with "already picked up" and stood as the
// queue's hold, the story's warning and the coordinator's problem.
TEST_F(QueueTest, AStoryThePersonIsPickingUpIsNotTriedAgainNorReportedAsFailing)
{
    openQueue();
    const Epic epic = pickedUpEpic("Checkout");
    const Item story = storyIn(epic, phase(epic, 0), "Basket", 0);
    freshnessNote(epic);
    runTask(store().perform([](StoreSession &session) { setupDone(session, SetupPart::environments, std::nullopt); }));
    // The setup reads a line the test gives it once the tick is done.
    const fs::path line = fs::path(temporary.path().toStdString()) / "setup-line";
    ASSERT_EQ(::mkfifo(line.c_str(), 0600), 0);
    const int given = ::open(line.c_str(), O_RDWR);
    ASSERT_GE(given, 0);
    settings(R"({"quorl": {"setupCommand": "read answer < )" + line.string() + R"("}})");
    auto person = engine().pickUpStory(story.id);
    ASSERT_TRUE(waitUntil([&] { return liveEnvironments().size() == 2; }));

    tick();
    EXPECT_TRUE(queue->failed.empty());
    EXPECT_FALSE(queue->hold()) << queue->hold()->text();
    EXPECT_TRUE(warnings(story.id).empty());

    ASSERT_EQ(::write(given, "go\n", 3), 3);
    const PickedUp picked = runTask(std::move(person));
    ::close(given);
    EXPECT_EQ(fetched(story).developerConversationID, picked.conversation->id());
    EXPECT_EQ(liveEnvironments().size(), 2u);
}

TEST_F(QueueTest, AQueueStoppedDuringATickStartsNothingAfterIt)
{
    openQueue();
    const Epic epic = startedEpic("Checkout");
    QCoro::Task<void> running = queue->tick();
    queue->stop();
    EXPECT_ANY_THROW(runTask(std::move(running)));
    EXPECT_FALSE(fetched(epic).pickedUpAt);
    EXPECT_TRUE(liveEnvironments().empty());
}

TEST_F(QueueTest, AnEpicHeldByARePlanUnderWayStartsNoStoryUntilTheRePlanIsRecorded)
{
    openQueue();
    Epic epic = pickedUpEpic("Search");
    epic.coordinatorRePlans = true;
    epic = runTask(store().update(epic));
    const Item story = storyIn(epic, phase(epic, 0), "Index", 0);
    freshnessNote(epic);
    ASSERT_TRUE(waitUntil([&] { return !session->projectSetupTask.isActive(); }));
    runTask(store().perform([](StoreSession &session) { setupDone(session, SetupPart::environments, std::nullopt); }));

    // The coordinator's re-plan wrote its rows but the record refused its
    // re-plan event, so the re-plan is still under way.
    runSQL("CREATE TRIGGER refuse_re_plan BEFORE INSERT ON events WHEN NEW.kind = 're_plan' "
           "BEGIN SELECT RAISE(ABORT, 'The record refused the re-plan.'); END;");
    const LifecycleCaller coordinator{*epic.coordinatorConversationID, ConversationRole::coordinator,
                                      ConversationAbout{ConversationAboutKind::epic, epic.id}, std::nullopt};
    const auto rePlan = [&](const std::string &changes) {
        return runTask(engine().perform("re_plan", coordinator,
                                        ToolArguments("re_plan", JSONValue::decode(R"({"changes": )" + changes + "}"))));
    };
    EXPECT_ANY_THROW(rePlan(R"({"phases": [{"name": "Phase", "proves": "It works offline"}]})"));
    ASSERT_TRUE(engine().rePlanHeld(epic.id));
    tick();
    EXPECT_FALSE(fetched(story).developerConversationID);
    EXPECT_TRUE(queue->held().empty()) << "the epic's stories are not even looked at";
    EXPECT_FALSE(queue->waiting()) << "the re-plan holds without a line";
    EXPECT_FALSE(queue->issue());

    // Recorded, and signed off by the coordinator's own right, it lets the
    // stories go.
    runSQL("DROP TRIGGER refuse_re_plan;");
    rePlan("{}");
    ASSERT_FALSE(engine().rePlanHeld(epic.id));
    tick();
    EXPECT_TRUE(fetched(story).developerConversationID)
        << queue->issue().value_or("") << queue->waiting().value_or("") << (queue->hold() ? queue->hold()->text() : "");
}

// Another program may write an epic's title in bytes that are no UTF-8.
// Its coordinator is named and opened with those bytes shown as U+FFFD,
// rather than the pick-up failing on a conversation list that holds only
// UTF-8 and telling the person to rename a file.
TEST_F(QueueTest, AnEpicTitledInBytesThatAreNoUTF8IsPickedUpAndItsCoordinatorOpened)
{
    openQueue();
    const Epic epic = startedEpic(std::string("Se") + char(0xff) + "arch");
    tick();
    EXPECT_TRUE(warnings(epic.id).empty()) << warnings(epic.id).front();
    const Epic picked = fetched(epic);
    ASSERT_TRUE(picked.coordinatorConversationID);
    const auto coordinator = engine().runtime(picked.coordinatorConversationID);
    ASSERT_TRUE(coordinator);
    EXPECT_EQ(coordinator->record().title, "Se\uFFFDarch");
    ASSERT_TRUE(waitUntil([&] { return !turns(*picked.coordinatorConversationID).empty(); }));
    EXPECT_EQ(coordinator->error(), std::nullopt);
}

// A re-plan that gives fewer phases and no stories deletes the last phase
// and leaves its stories in it. Such a story is in no phase of the plan, as
// the plan and the board show it, and starts as a story of no phase does;
// held back for a phase that never comes, its epic could never finish.
TEST_F(QueueTest, AStoryLeftInADeletedPhaseStartsAsAStoryOfNoPhase)
{
    openQueue();
    Epic epic = pickedUpEpic("Search");
    epic.coordinatorRePlans = true;
    epic = runTask(store().update(epic));
    const Phase first = runTask(store().insert(phaseRecord(epic.id, 0, "Index", "It finds")));
    const Phase second = runTask(store().insert(phaseRecord(epic.id, 1, "Export", "It exports")));
    const Item story = storyIn(epic, second, "Export as CSV", 0);
    freshnessNote(epic);
    ASSERT_TRUE(waitUntil([&] { return !session->projectSetupTask.isActive(); }));
    runTask(store().perform([](StoreSession &session) { setupDone(session, SetupPart::environments, std::nullopt); }));

    const LifecycleCaller coordinator{*epic.coordinatorConversationID, ConversationRole::coordinator,
        ConversationAbout{ConversationAboutKind::epic, epic.id}, std::nullopt};
    runTask(engine().perform("re_plan", coordinator,
        ToolArguments("re_plan",
            JSONValue::decode(R"({"changes": {"phases": [)"
                              R"({"name": "Index", "proves": "It finds"}]}})"))));
    ASSERT_FALSE(runTask(store().fetch<Phase>(second.id)));
    ASSERT_TRUE(runTask(store().fetch<Phase>(first.id)));
    ASSERT_EQ(fetched(story).phaseID, second.id);

    tick();
    EXPECT_TRUE(fetched(story).developerConversationID)
        << queue->issue().value_or("") << queue->waiting().value_or("") << (queue->hold() ? queue->hold()->text() : "");
}

TEST_F(QueueTest, AFailingSettingsReadEndsTheTickKeepingTheLastHoldAndLines)
{
    openQueue();
    const Epic epic = pickedUpEpic("Search");
    tick();
    const auto waiting = queue->waiting();
    ASSERT_TRUE(waiting);
    settings(R"({"quorl": {"tonightAt": "25:00"}})");
    // The file is read off the main thread: the tick has not ended when it
    // hands the main thread back.
    auto ticking = queue->tick();
    EXPECT_FALSE(ticking.isReady()) << "the settings were read on the main thread";
    EXPECT_ANY_THROW(runTask(std::move(ticking)));
    EXPECT_EQ(queue->waiting(), waiting);
    (void)epic;
}

TEST_F(QueueTest, TonightGroupsTheReadyStoriesOnceADayAndPicksThemUpAtOnce)
{
    openQueue();
    settings(R"({"quorl": {"tonightAt": "22:30"}})");
    Epic ordered = epicRecord("Old");
    ordered.queueOrder = 5;
    runTask(store().insert(std::move(ordered)));
    const Epic busy = pickedUpEpic("Busy");
    const Scope shared = runTask(store().insert(scopeRecord("Shared")));
    const Item inBusy = storyIn(busy, phase(busy, 0), "Busy work", 0);
    runTask(store().insert(ItemScope(inBusy.id, shared.id)));
    std::vector<Item> ready;
    for (const char *title : {"A", "B", "C", "D"}) {
        Item item = itemRecord(title, Resolution::story);
        item.readyTonight = true;
        ready.push_back(runTask(store().insert(std::move(item))));
    }
    Item clashing = itemRecord("Clash", Resolution::story);
    clashing.readyTonight = true;
    clashing = runTask(store().insert(std::move(clashing)));
    runTask(store().insert(ItemScope(clashing.id, shared.id)));

    clock.set(berlinTime(2026, 6, 1, 22, 29));
    tick();
    EXPECT_FALSE(queue->state().tonightRanOn);
    clock.set(berlinTime(2026, 6, 1, 22, 30));
    tick();
    EXPECT_EQ(queue->state().tonightRanOn, "2026-06-01");
    std::vector<Epic> tonight;
    for (const Epic &epic : runTask(store().list<Epic>()))
        if (epic.tonight)
            tonight.push_back(epic);
    ASSERT_EQ(tonight.size(), 1u);
    EXPECT_EQ(tonight[0].title, "Tonight: A, B and 2 more");
    EXPECT_EQ(tonight[0].queueOrder, 6);
    EXPECT_TRUE(tonight[0].pickedUpAt) << queue->issue().value_or("");
    for (std::size_t i = 0; i < ready.size(); ++i) {
        EXPECT_EQ(fetched(ready[i]).epicID, tonight[0].id);
        EXPECT_EQ(fetched(ready[i]).planOrder, std::int64_t(i));
    }
    EXPECT_FALSE(fetched(clashing).epicID);

    Item later = itemRecord("Later", Resolution::story);
    later.readyTonight = true;
    later = runTask(store().insert(std::move(later)));
    clock.set(berlinTime(2026, 6, 1, 23, 0));
    tick();
    EXPECT_FALSE(fetched(later).epicID);
    EXPECT_NE(readWholeFile(queue->stateFile()).find("2026-06-01"), std::string::npos);
}

TEST_F(QueueTest, AGroupingThatFailsAfterItsPhaseLeavesNoEpic)
{
    openQueue();
    settings(R"({"quorl": {"tonightAt": "22:30"}})");
    Item item = itemRecord("A", Resolution::story);
    item.readyTonight = true;
    item = runTask(store().insert(std::move(item)));
    runSQL("CREATE TRIGGER refuse_move BEFORE UPDATE OF epic_id ON items "
           "BEGIN SELECT RAISE(ABORT, 'The record refused the move.'); END;");
    clock.set(berlinTime(2026, 6, 1, 22, 45));
    EXPECT_ANY_THROW(tick());
    EXPECT_TRUE(runTask(store().list<Epic>()).empty());
    EXPECT_TRUE(runTask(store().list<Phase>()).empty());
    EXPECT_FALSE(queue->state().tonightRanOn);
}

TEST_F(QueueTest, CommitsOnMainOutsideAStoryAreWarnedOfOnceEach)
{
    openQueue();
    tick();
    const std::string first = git(project, {"rev-parse", "HEAD"});
    EXPECT_EQ(queue->state().mainSeen, first);
    EXPECT_TRUE(projectEvents().empty());

    const std::string merged = commit("Merged story");
    runTask(store().insert(Event(clock.now(), EventKind::merged, EventSubjectKind::story, QUuid::createUuid(),
                                 std::nullopt, merged)));
    const std::string hand = commit("Fix typo");
    tick();
    tick();
    const QUuid projectID = store().projectID();
    EXPECT_EQ(warnings(projectID),
              std::vector<std::string>{"A change on main outside a story: " + hand.substr(0, 7) + " \u2018Fix typo\u2019."});
    EXPECT_EQ(queue->state().mainSeen, hand);
}

// With the person's log.showSignature, git prints a line about each signed
// commit before it; that line is no commit of main. The signature is one
// no key made, which git reports all the same.
TEST_F(QueueTest, ASignedCommitOnMainIsWarnedOfOnceUnderThePersonsLogSettings)
{
    openQueue();
    tick();
    const std::string base = git(project, {"rev-parse", "HEAD"});
    const fs::path object = project.parent_path() / "signed-commit";
    writeFileAtomically(object, "tree " + git(project, {"rev-parse", "HEAD^{tree}"}) + "\nparent " + base
                                    + "\nauthor Quorl Test <test@quorl.invalid> 1700000000 +0000\n"
                                      "committer Quorl Test <test@quorl.invalid> 1700000000 +0000\n"
                                      "gpgsig -----BEGIN SSH SIGNATURE-----\n U1NIU0lH\n -----END SSH SIGNATURE-----\n"
                                      "\nSigned by hand\n");
    const std::string signedCommit = git(project, {"hash-object", "-t", "commit", "-w", object.string()});
    git(project, {"update-ref", "refs/heads/main", signedCommit});
    git(project, {"config", "log.showSignature", "true"});
    tick();
    EXPECT_EQ(warnings(store().projectID()),
              std::vector<std::string>{"A change on main outside a story: " + signedCommit.substr(0, 7)
                                       + " \u2018Signed by hand\u2019."});
}

TEST_F(QueueTest, AFailingLogKeepsWhatWasSeenAndAnOptionIsNeverPassedToGit)
{
    openQueue();
    tick();
    const std::string seen = *queue->state().mainSeen;
    const std::string middle = commit("Middle");
    commit("Top");
    // The log cannot walk past a missing commit object.
    fs::remove(project / ".git" / "objects" / middle.substr(0, 2) / middle.substr(2));
    tick();
    EXPECT_EQ(queue->state().mainSeen, seen);

    const fs::path trap = project.parent_path() / "trap";
    writeFileAtomically(queue->stateFile(), "{\"paused\": false, \"mainSeen\": \"--output=" + trap.string() + "\"}");
    LifecycleQueue fresh(engine());
    runTask(fresh.tick());
    EXPECT_FALSE(fs::exists(trap));
    EXPECT_EQ(fresh.state().mainSeen, git(project, {"rev-parse", "main"}));
}

TEST_F(QueueTest, WhatReleasesTookToMainIsAccountedAndAStoredCommitThatIsNoneIsSkippedOnce)
{
    openQueue();
    tick();
    const std::string base = git(project, {"rev-parse", "HEAD"});
    commit("Bump the version");
    const std::string out = commit("Write the changelog");
    runTask(store().insert(Release(ReleaseKind::minor, ReleaseDeploys::word, "1.1.0", clock.now(), base,
                                   std::nullopt, std::nullopt, clock.now(), out)));
    const fs::path trap = project.parent_path() / "trap";
    const Release bad = runTask(store().insert(Release(ReleaseKind::maintenance, ReleaseDeploys::word, "1.1.1", clock.now(),
                                                       "--output=" + trap.string(), std::nullopt, std::nullopt,
                                                       clock.now(), out)));
    tick();
    const QUuid projectID = store().projectID();
    EXPECT_TRUE(warnings(projectID).empty()) << warnings(projectID).front();
    const std::vector<std::string> skipped{"A stored commit of this release is not a commit of the project, so the "
                                           "release's commits are not counted as released."};
    EXPECT_EQ(warnings(bad.id), skipped);
    EXPECT_FALSE(fs::exists(trap));

    // A released event's commit counts the same way; a hand commit beside
    // it is warned of, and the bad release is not warned of again.
    const std::string tagged = commit("Tag the hotfix");
    runTask(store().insert(
        Event(clock.now(), EventKind::released, EventSubjectKind::release, bad.id, std::nullopt, tagged)));
    const std::string hand = commit("Fix by hand");
    tick();
    EXPECT_EQ(warnings(projectID), std::vector<std::string>{"A change on main outside a story: " + hand.substr(0, 7)
                                                            + " \u2018Fix by hand\u2019."});
    EXPECT_EQ(warnings(bad.id), skipped);
}

} // namespace
} // namespace quorl::testing

namespace quorl::testing {
namespace {

TEST_F(QueueTest, CapacityCountsEnvironmentsOfMeasuredSizeAboveTheDiskFloor)
{
    openQueue();
    constexpr std::int64_t gb = 1048576;
    const auto environment = [&](std::int64_t index, std::optional<std::int64_t> kb) {
        const auto mode = index == 0 ? EnvironmentMode::checkout : EnvironmentMode::worktree;
        const fs::path folder = index == 0 ? project : project / ("e" + std::to_string(index));
        return runTask(store().insert(Environment(index, mode, folder.string(), std::nullopt,
                                                  std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                  std::nullopt, std::nullopt, std::nullopt, kb, EnvironmentStatus::up)));
    };
    const auto capacity = [&](std::optional<std::int64_t> floor, std::optional<std::int64_t> free) {
        ProjectQueueSettings settings;
        settings.diskFloorGB = floor;
        queue->freeDiskKB = [free] { return free; };
        return runTask(queue->capacity(settings));
    };
    constexpr std::int64_t unlimited = std::numeric_limits<std::int64_t>::max();
    const auto shortfall = *diskFloorShortfall(20, 15 * gb);

    EXPECT_EQ(capacity(std::nullopt, 1 * gb).room, unlimited);
    EXPECT_EQ(capacity(20, std::nullopt).room, unlimited);
    EXPECT_EQ(capacity(20, 25 * gb).room, unlimited);
    // The project's own checkout and unmeasured environments do not count.
    environment(0, 9 * gb);
    environment(3, std::nullopt);
    EXPECT_EQ(capacity(20, 25 * gb).room, unlimited);
    const auto short15 = capacity(20, 15 * gb);
    EXPECT_EQ(short15.room, 0);
    EXPECT_EQ(short15.diskShort, shortfall);

    Environment two = environment(1, 2 * gb);
    environment(2, 4 * gb);
    const auto room = capacity(20, 25 * gb);
    EXPECT_EQ(room.room, 1);
    EXPECT_FALSE(room.diskShort);
    two.diskKB = 4 * gb;
    runTask(store().update(two));
    const auto tight = capacity(20, 22 * gb);
    EXPECT_EQ(tight.room, 0);
    EXPECT_EQ(tight.diskShort, "2.00 GB free above the floor of 20 GB, and an environment takes about 4.0 GB here");
    EXPECT_EQ(capacity(20, 15 * gb).diskShort, shortfall);
}

TEST_F(QueueTest, APausedQueueDoesNotGroupTonightAndTonightsEpicsWaitForTonight)
{
    openQueue();
    settings(R"({"quorl": {"tonightAt": "22:30"}})");
    Item item = itemRecord("A", Resolution::story);
    item.readyTonight = true;
    item = runTask(store().insert(std::move(item)));
    queue->setPaused(true);
    ASSERT_TRUE(waitUntil([&] { return queue->ticks() >= 1 && !queue->isLooking(); }));
    // The evening of the fixture's first day: every half minute between
    // runs the engine's cycle, so a jump of months would run it for months.
    clock.set(berlinTime(2027, 1, 15, 23, 0));
    tick();
    EXPECT_FALSE(fetched(item).epicID);
    EXPECT_FALSE(queue->state().tonightRanOn);

    // A tonight epic queued by hand is not picked up before tonight's start.
    queue->setPaused(false);
    ASSERT_TRUE(waitUntil([&] { return !queue->isLooking(); }));
    Epic tonight = startedEpic("Tonight: B");
    tonight.tonight = true;
    tonight = runTask(store().update(tonight));
    clock.set(berlinTime(2027, 1, 16, 12, 0));
    tick();
    EXPECT_FALSE(fetched(tonight).pickedUpAt);
}

} // namespace
} // namespace quorl::testing
