#include "core/time/internet_date.h"
#include "engine_fixture.h"
#include "lifecycle/engine/queue/lifecycle_stalls.h"
#include "lifecycle/engine/stretches/lifecycle_stretches.h"
#include "record/operations/conversation_operations.h"
#include "record/operations/stretch_operations.h"
#include "record/queries/stage_completion.h"
#include "record/types/event.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/question.h"
#include "support/wait_until.h"

#include <QCoreApplication>

#include <fstream>
#include <sstream>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;

const std::string limitSentence(LifecycleStretches::usageLimitSentence);

class StretchKeeperTest : public EngineTest {
protected:
    void SetUp() override
    {
        openProject();
        keeper = std::make_unique<LifecycleStretches>(engine());
    }
    void TearDown() override
    {
        settle();
        keeper.reset();
    }

    // A listed conversation with its role-conversation row, watched.
    std::shared_ptr<ConversationRuntime> watched(ConversationRole role, std::optional<QUuid> story = std::nullopt)
    {
        auto runtime = conversation(role, story ? std::optional(subjectOf("story", *story)) : std::nullopt);
        std::optional<ConversationAbout> about;
        if (story)
            about = ConversationAbout{ConversationAboutKind::story, *story};
        const QUuid id = runtime->id();
        runTask(store().perform([id, role, about](StoreSession &session) {
            return openConversation(session, id, role, about, Provider::claude, std::nullopt);
        }));
        keeper->watch(runtime);
        settle();
        return runtime;
    }

    // Runs the posted refreshes and the chain until nothing is left.
    void settle()
    {
        ASSERT_TRUE(waitUntil([&] {
            QCoreApplication::processEvents();
            return keeper->backlog() == 0;
        }));
        QCoreApplication::processEvents();
        ASSERT_EQ(keeper->backlog(), 0u);
    }

    std::vector<Stretch> stretchesOf(const QUuid &id)
    {
        return runTask(store().perform([id](StoreSession &session) { return stretchesFor(session, id); }));
    }
    std::vector<Stretch> allStretches()
    {
        return runTask(store().perform(
            [](StoreSession &session) { return stretchesBetween(session, Date{}, Date{} + 100'000h * 24); }));
    }
    std::optional<StretchKind> openKind(const QUuid &id)
    {
        for (const Stretch &stretch : stretchesOf(id))
            if (stretch.isOpen())
                return stretch.kind;
        return std::nullopt;
    }
    std::vector<Event> events(EventKind kind)
    {
        std::vector<Event> found;
        for (Event &event : runTask(store().list<Event>()))
            if (event.kind == kind)
                found.push_back(std::move(event));
        return found;
    }
    long pokes() const
    {
        return std::count_if(wiring.log->begin(), wiring.log->end(),
                             [](const std::string &entry) { return entry.starts_with("poke"); });
    }
    QUuid addStory(const std::string &title)
    {
        Item item = *runTask(store().fetch<Item>(addItem(title)));
        item.resolution = Resolution::story;
        item.resolvedAt = clock.now();
        return runTask(store().update(item)).id;
    }
    // A role-conversation row with no runtime behind it.
    QUuid addRow()
    {
        return runTask(store().perform([](StoreSession &session) {
                   return openConversation(session, QUuid::createUuid(), ConversationRole::coordinator,
                                           std::nullopt, Provider::claude, std::nullopt);
               }))
            .id;
    }
    std::string heartbeatText() const
    {
        std::ifstream file(keeper->heartbeatFile(), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        return text.str();
    }
    void openDirectly(StretchKind kind, StretchSubjectKind subjectKind, const QUuid &id, Date at)
    {
        runTask(store().perform([project = store().projectID(), kind, subjectKind, id, at](StoreSession &session) {
            return openStretch(session, project, kind, subjectKind, id, at);
        }));
    }
    void makeDeveloperOf(const QUuid &story, const QUuid &conversation)
    {
        Item item = *runTask(store().fetch<Item>(story));
        item.developerConversationID = conversation;
        runTask(store().update(item));
    }

    std::unique_ptr<LifecycleStretches> keeper;
};

Approval approval(std::optional<std::string> heldBy = std::nullopt)
{
    Approval made;
    made.id = QUuid::createUuid();
    made.title = "Bash";
    made.heldBy = std::move(heldBy);
    return made;
}

ClaudeActivity reportOf(std::string loopState, std::optional<bool> foreground = std::nullopt)
{
    ClaudeActivity made;
    made.loopState = std::move(loopState);
    made.reportedForeground = foreground;
    return made;
}

TEST_F(StretchKeeperTest, TheKindRuleTakesTheFirstStateThatHolds)
{
    using Setup = std::function<void(ConversationRuntime &, const QUuid &story)>;
    struct Case {
        const char *name;
        ConversationRole role;
        Setup setup;
        std::optional<StretchKind> kind;
    };
    const auto gateStory = [this](ConversationRuntime &, const QUuid &story) {
        keeper->gate(StretchKind::runningGate, StretchSubjectKind::story, story);
    };
    const std::vector<Case> cases{
        {"the usage limit over a gate and an approval", ConversationRole::planner,
         [&](ConversationRuntime &runtime, const QUuid &story) {
             gateStory(runtime, story);
             runtime.setApprovals({approval()});
             runtime.setError(limitSentence + " Resets at five.");
         },
         StretchKind::heldByLimit},
        {"a gate over an approval", ConversationRole::planner,
         [&](ConversationRuntime &runtime, const QUuid &story) {
             gateStory(runtime, story);
             runtime.setApprovals({approval()});
         },
         std::nullopt},
        {"an approval of its own over a turn", ConversationRole::planner,
         [](ConversationRuntime &runtime, const QUuid &) {
             runtime.setTurnID("turn-1");
             runtime.setApprovals({approval()});
         },
         StretchKind::waitingForInput},
        {"an approval another conversation holds does not wait", ConversationRole::planner,
         [](ConversationRuntime &runtime, const QUuid &) {
             runtime.setTurnID("turn-1");
             runtime.setApprovals({approval("OTHER")});
         },
         StretchKind::working},
        {"a loop that requires action over a turn", ConversationRole::planner,
         [](ConversationRuntime &runtime, const QUuid &) {
             runtime.setTurnID("turn-1");
             runtime.setClaudeActivity(reportOf("requires_action"));
         },
         StretchKind::waitingForInput},
        {"a message being dispatched", ConversationRole::planner,
         [](ConversationRuntime &runtime, const QUuid &) { runtime.setDispatching({"m-1"}); },
         StretchKind::working},
        {"a reported foreground", ConversationRole::planner,
         [](ConversationRuntime &runtime, const QUuid &) {
             runtime.setClaudeActivity(reportOf("idle", true));
         },
         StretchKind::working},
        {"a running loop without a foreground flag", ConversationRole::planner,
         [](ConversationRuntime &runtime, const QUuid &) {
             runtime.setClaudeActivity(reportOf("running"));
         },
         StretchKind::working},
        {"a reported background over a running loop", ConversationRole::planner,
         [](ConversationRuntime &runtime, const QUuid &) {
             runtime.setClaudeActivity(reportOf("running", false));
         },
         std::nullopt},
        {"pending work over background tasks", ConversationRole::planner,
         [](ConversationRuntime &runtime, const QUuid &) {
             ClaudeActivity made = reportOf("idle", false);
             made.pending = {{"p-1", "accepted"}};
             made.tasks = {{"t-1", "running"}};
             runtime.setClaudeActivity(made);
         },
         StretchKind::working},
        {"background tasks alone", ConversationRole::planner,
         [](ConversationRuntime &runtime, const QUuid &) {
             ClaudeActivity made = reportOf("idle", false);
             made.tasks = {{"t-1", "running"}};
             runtime.setClaudeActivity(made);
         },
         StretchKind::backgroundTask},
        {"a question of its own the person has not answered", ConversationRole::planner,
         [this](ConversationRuntime &runtime, const QUuid &) {
             const Date now = clock.now();
             const QUuid question =
                 runTask(store().insert(Question(runtime.id(), "Which colour?", std::nullopt, QuestionRoute::person,
                                                      std::nullopt, now, std::nullopt, std::nullopt, std::nullopt,
                                                      std::nullopt, std::nullopt)))
                     .id;
             runTask(store().insert(Input(InputKind::answer, question, std::nullopt, std::nullopt, now,
                                               Party::conversation(runtime.id()), std::nullopt, std::nullopt,
                                               std::nullopt, std::nullopt, std::nullopt, std::nullopt)));
             keeper->reloadSoon();
         },
         StretchKind::waitingForInput},
        {"the developer of a story not yet merged", ConversationRole::developer,
         [this](ConversationRuntime &runtime, const QUuid &story) {
             makeDeveloperOf(story, runtime.id());
             keeper->reloadSoon();
         },
         StretchKind::idle},
        {"the developer of a merged story", ConversationRole::developer,
         [this](ConversationRuntime &runtime, const QUuid &story) {
             makeDeveloperOf(story, runtime.id());
             runTask(store().insert(
                 StageCompletion(Stage::story(StoryStage::merged), story, clock.now(), Party::quorl())));
             keeper->reloadSoon();
         },
         std::nullopt},
        {"a quiet planner", ConversationRole::planner, [](ConversationRuntime &, const QUuid &) {},
         std::nullopt},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const QUuid story = addStory(test.name);
        const auto runtime = watched(test.role, story);
        test.setup(*runtime, story);
        settle();
        EXPECT_EQ(openKind(runtime->id()), test.kind);
        EXPECT_EQ(keeper->desired(*runtime, *runTask(store().fetch<RoleConversation>(runtime->id()))), test.kind);
        keeper->gate(std::nullopt, StretchSubjectKind::story, story);
    }
}

TEST_F(StretchKeeperTest, ABurstOfChangesGivesOneRefreshAndAnUnchangedOutcomeWritesNothing)
{
    const auto runtime = watched(ConversationRole::planner);
    runtime->setTurnID("turn-0");
    settle();
    ASSERT_EQ(stretchesOf(runtime->id()).size(), 1u);
    // Half the changes leave it without a turn: a refresh of each would open
    // and close stretches, while one refresh after the burst sees a turn.
    for (int change = 1; change <= 50; ++change)
        runtime->setTurnID(change % 2 ? std::nullopt : std::optional<std::string>("turn-" + std::to_string(change)));
    settle();
    const auto stretches = stretchesOf(runtime->id());
    ASSERT_EQ(stretches.size(), 1u);
    EXPECT_TRUE(stretches.front().isOpen());
    EXPECT_EQ(stretches.front().kind, StretchKind::working);

    keeper->reloadSoon();
    settle();
    EXPECT_EQ(stretchesOf(runtime->id()).size(), 1u);
}

TEST_F(StretchKeeperTest, LimitHitAndResetAreRecordedOnceEachWithTheTrimmedDetail)
{
    const auto runtime = watched(ConversationRole::planner);
    const long before = pokes();
    runtime->setError(limitSentence + " \tResets at five.\t ");
    settle();
    runtime->setError(limitSentence + " \tResets at five.\t ");
    settle();
    ASSERT_EQ(events(EventKind::limitHit).size(), 1u);
    EXPECT_EQ(events(EventKind::limitHit).front().detail, "Resets at five.");
    EXPECT_EQ(events(EventKind::limitHit).front().conversationID, runtime->id());
    EXPECT_EQ(openKind(runtime->id()), StretchKind::heldByLimit);
    EXPECT_EQ(pokes(), before + 1);

    runtime->setError(std::nullopt);
    settle();
    EXPECT_EQ(events(EventKind::limitReset).size(), 1u);
    EXPECT_EQ(pokes(), before + 2);
    EXPECT_EQ(openKind(runtime->id()), std::nullopt);

    runtime->setError(limitSentence);
    settle();
    ASSERT_EQ(events(EventKind::limitHit).size(), 2u);
    const auto hits = events(EventKind::limitHit);
    EXPECT_TRUE(std::any_of(hits.begin(), hits.end(), [](const Event &event) { return !event.detail; }));

    runtime->setError("Claude's subscription usage limit was reached. (a straight apostrophe)");
    settle();
    EXPECT_EQ(events(EventKind::limitReset).size(), 2u);
}

TEST_F(StretchKeeperTest, EachNewInterruptionIsRecordedAndClearingWritesNothing)
{
    const auto runtime = watched(ConversationRole::planner);
    runtime->setInterrupted(true);
    settle();
    EXPECT_EQ(events(EventKind::conversationInterrupted).size(), 1u);
    runtime->setInterrupted(false);
    settle();
    EXPECT_EQ(events(EventKind::conversationInterrupted).size(), 1u);
    runtime->setInterrupted(true);
    settle();
    EXPECT_EQ(events(EventKind::conversationInterrupted).size(), 2u);
}

TEST_F(StretchKeeperTest, AStoryGateTakesOverTheTimeOfItsConversationsUntilItEnds)
{
    const QUuid story = addStory("Checkout");
    const auto runtime = watched(ConversationRole::developer, story);
    runtime->setTurnID("turn-1");
    settle();
    ASSERT_EQ(openKind(runtime->id()), StretchKind::working);

    keeper->gate(StretchKind::waitingToTest, StretchSubjectKind::story, story);
    keeper->gate(StretchKind::waitingToTest, StretchSubjectKind::story, story);
    settle();
    EXPECT_EQ(openKind(runtime->id()), std::nullopt);
    ASSERT_EQ(stretchesOf(story).size(), 1u);
    EXPECT_EQ(openKind(story), StretchKind::waitingToTest);

    keeper->gate(StretchKind::runningGate, StretchSubjectKind::story, story);
    settle();
    EXPECT_EQ(openKind(story), StretchKind::runningGate);

    keeper->gate(std::nullopt, StretchSubjectKind::story, story);
    settle();
    EXPECT_EQ(openKind(story), std::nullopt);
    EXPECT_EQ(stretchesOf(story).size(), 2u);
    EXPECT_EQ(openKind(runtime->id()), StretchKind::working);
    EXPECT_EQ(stretchesOf(runtime->id()).size(), 2u);
}

TEST_F(StretchKeeperTest, TokenCountsLandOnTheOpenStretchOfAWatchedConversationOnly)
{
    const auto runtime = watched(ConversationRole::planner);
    runtime->setTurnID("turn-1");
    settle();
    keeper->record(TokenCount{100, 20, 5, 1}, runtime->id(), clock.now());
    keeper->record(TokenCount{1, 2, 0, 0}, runtime->id(), clock.now());
    keeper->record(TokenCount{}, runtime->id(), clock.now());
    EXPECT_EQ(keeper->backlog(), 2u);
    const QUuid stranger = QUuid::createUuid();
    keeper->record(TokenCount{7, 7, 7, 7}, stranger, clock.now());
    settle();
    const auto stretches = stretchesOf(runtime->id());
    ASSERT_EQ(stretches.size(), 1u);
    EXPECT_EQ(stretches.front().tokens, (TokenCount{101, 22, 5, 1}));
    EXPECT_TRUE(stretchesOf(stranger).empty());
}

TEST_F(StretchKeeperTest, AFailedPieceBecomesTheIssueAndTheChainGoesOn)
{
    const QUuid story = addStory("Checkout");
    openDirectly(StretchKind::runningGate, StretchSubjectKind::story, story, clock.now());
    keeper->gate(StretchKind::runningGate, StretchSubjectKind::story, story);
    const auto runtime = watched(ConversationRole::planner);
    runtime->setTurnID("turn-1");
    settle();
    ASSERT_TRUE(session->issue());
    EXPECT_TRUE(session->issue()->starts_with("Quorl could not record where the time went: ")) << *session->issue();
    EXPECT_EQ(openKind(runtime->id()), StretchKind::working);

    // Writes decided together reach the record together; a refused one
    // takes none of the others with it.
    session->setIssue(std::nullopt);
    keeper->gate(StretchKind::runningGate, StretchSubjectKind::story, story);
    keeper->record(TokenCount{4, 2, 0, 0}, runtime->id(), clock.now());
    settle();
    EXPECT_TRUE(session->issue());
    const auto stretches = stretchesOf(runtime->id());
    ASSERT_EQ(stretches.size(), 1u);
    EXPECT_EQ(stretches.front().tokens, (TokenCount{4, 2, 0, 0}));
}

// Refused, the end would leave the stretch open and every later move of
// the conversation refused until the clock passed its start again.
TEST_F(StretchKeeperTest, ATurnThatEndsAfterTheClockWentBackEndsItsStretchAtItsStart)
{
    const auto runtime = watched(ConversationRole::planner);
    runtime->setTurnID("turn-1");
    settle();
    ASSERT_EQ(openKind(runtime->id()), StretchKind::working);
    const Date began = stretchesOf(runtime->id()).front().startedAt;

    clock.set(clock.now() - 1h);
    runtime->setTurnID(std::nullopt);
    settle();
    EXPECT_FALSE(session->issue()) << *session->issue();
    EXPECT_NE(openKind(runtime->id()), StretchKind::working);
    const auto stretches = stretchesOf(runtime->id());
    ASSERT_FALSE(stretches.empty());
    EXPECT_EQ(stretches.front().kind, StretchKind::working);
    EXPECT_EQ(stretches.front().endedAt, began);
}

TEST_F(StretchKeeperTest, AConversationWatchedBeforeItsRowExistsIsKeptWhenWatchedAgain)
{
    const auto runtime = conversation(ConversationRole::planner);
    const QUuid id = runtime->id();
    keeper->watch(runtime);
    runtime->setTurnID("turn-1");
    settle();
    EXPECT_TRUE(stretchesOf(id).empty());

    runTask(store().perform([id](StoreSession &session) {
        return openConversation(session, id, ConversationRole::planner, std::nullopt, Provider::claude, std::nullopt);
    }));
    keeper->watch(runtime);
    settle();
    EXPECT_EQ(openKind(id), StretchKind::working);
    keeper->record(TokenCount{3, 0, 0, 0}, id, clock.now());
    settle();
    ASSERT_EQ(stretchesOf(id).size(), 1u);
    EXPECT_EQ(stretchesOf(id).front().tokens, (TokenCount{3, 0, 0, 0}));
}

TEST_F(StretchKeeperTest, AStoppedKeeperRunsNoQueuedPieceAndWatchesNothing)
{
    const auto runtime = watched(ConversationRole::planner);
    runtime->setTurnID("turn-1");
    keeper->stop();
    settle();
    EXPECT_TRUE(stretchesOf(runtime->id()).empty());
    runtime->setTurnID("turn-2");
    keeper->watch(conversation(ConversationRole::coordinator));
    settle();
    EXPECT_TRUE(stretchesOf(runtime->id()).empty());
}

TEST_F(StretchKeeperTest, StartSettlesWatchesTheRoleConversationsAndReloadsEveryThirtySeconds)
{
    const auto planner = conversation(ConversationRole::planner);
    const QUuid id = planner->id();
    runTask(store().perform([id](StoreSession &session) {
        return openConversation(session, id, ConversationRole::planner, std::nullopt, Provider::claude, std::nullopt);
    }));
    planner->setTurnID("turn-1");
    keeper->start();
    settle();
    EXPECT_EQ(openKind(id), StretchKind::working);
    EXPECT_EQ(heartbeatText(), formatInternetDate(clock.now()));

    const Date started = clock.now();
    clock.advance(30s);
    settle();
    EXPECT_EQ(heartbeatText(), formatInternetDate(started + 30s));
    clock.advance(30s);
    settle();
    EXPECT_EQ(heartbeatText(), formatInternetDate(started + 60s));

    keeper->stop();
    clock.advance(30s);
    std::ofstream(keeper->heartbeatFile(), std::ios::binary | std::ios::trunc) << "kept";
    keeper->stop();
    settle();
    EXPECT_EQ(heartbeatText(), "kept");
}

TEST_F(StretchKeeperTest, SettlementEndsEachOpenStretchAtTheHeartbeatAndRecordsTheClosedTime)
{
    struct Case {
        const char *name;
        std::optional<Duration> heartbeat; // from now
        Duration start;                    // from now
        Duration end;                      // from now
        std::optional<Duration> closedFrom;
        // The heartbeat keeps whole seconds; a start between two shows a gap
        // under one.
        Duration past = Duration::zero();
    };
    const std::vector<Case> cases{
        {"a crash after the last heartbeat", -58min, -60min, -58min, -58min},
        {"no heartbeat", std::nullopt, -60min, -60min, -60min},
        {"a heartbeat before the stretch began", -120min, -60min, -60min, -60min},
        {"a heartbeat later than now", 60min, -60min, 0s, std::nullopt},
        {"a gap under a second", -500ms, -60min, -900ms, std::nullopt, 900ms},
        {"a stretch that starts after now", -60min, 10min, 10min, std::nullopt},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const Date now = clock.now() + test.past;
        std::filesystem::remove(keeper->heartbeatFile());
        if (test.heartbeat)
            keeper->writeHeartbeat(now + *test.heartbeat);
        const QUuid subject = addRow();
        openDirectly(StretchKind::working, StretchSubjectKind::conversation, subject, now + test.start);
        runTask(keeper->settleLastClose(now));
        const auto stretches = stretchesOf(subject);
        const auto working = std::find_if(stretches.begin(), stretches.end(),
                                          [](const Stretch &stretch) { return stretch.kind == StretchKind::working; });
        ASSERT_NE(working, stretches.end());
        EXPECT_EQ(working->endedAt, now + test.end);
        const auto closed = std::find_if(stretches.begin(), stretches.end(), [](const Stretch &stretch) {
            return stretch.kind == StretchKind::quorlClosed;
        });
        EXPECT_EQ(closed != stretches.end(), test.closedFrom.has_value());
        if (closed != stretches.end() && test.closedFrom) {
            EXPECT_EQ(closed->startedAt, now + *test.closedFrom);
            EXPECT_EQ(closed->endedAt, now);
        }
        EXPECT_EQ(heartbeatText(), formatInternetDate(now));
        EXPECT_FALSE(session->issue());
        clock.advance(1h);
    }
}

TEST_F(StretchKeeperTest, SettlementGivesOneClosedStretchPerSubjectAndLeavesTheQueueOpen)
{
    const Date now = clock.now();
    const QUuid story = addStory("Checkout");
    const QUuid left = addRow();
    openDirectly(StretchKind::waitingToTest, StretchSubjectKind::story, story, now - 3h);
    openDirectly(StretchKind::runningGate, StretchSubjectKind::story, story, now - 2h);
    openDirectly(StretchKind::quorlClosed, StretchSubjectKind::conversation, left, now - 4h);
    openDirectly(StretchKind::stopped, StretchSubjectKind::queue, store().projectID(), now - 5h);
    runTask(keeper->settleLastClose(now));

    const auto ofStory = stretchesOf(story);
    ASSERT_EQ(ofStory.size(), 3u);
    const auto closed = std::find_if(ofStory.begin(), ofStory.end(),
                                     [](const Stretch &stretch) { return stretch.kind == StretchKind::quorlClosed; });
    ASSERT_NE(closed, ofStory.end());
    EXPECT_EQ(closed->startedAt, now - 3h);
    EXPECT_EQ(closed->endedAt, now);
    for (const Stretch &stretch : ofStory)
        EXPECT_FALSE(stretch.isOpen());

    const auto ofLeft = stretchesOf(left);
    ASSERT_EQ(ofLeft.size(), 1u);
    EXPECT_EQ(ofLeft.front().endedAt, now);

    const auto ofQueue = stretchesOf(store().projectID());
    ASSERT_EQ(ofQueue.size(), 1u);
    EXPECT_TRUE(ofQueue.front().isOpen());
}

TEST_F(StretchKeeperTest, TheHeartbeatIsOneUtcTimeAndReadsBackTolerantly)
{
    const Date moment = parseInternetDate("2027-03-04T09:15:30Z").value();
    keeper->writeHeartbeat(moment + 250ms);
    EXPECT_EQ(heartbeatText(), "2027-03-04T09:15:30Z");
    EXPECT_EQ(keeper->readHeartbeat(), moment);

    const std::vector<std::pair<std::string, std::optional<Date>>> cases{
        {"2027-03-04T09:15:30Z\n", moment},
        {"  2027-03-04T09:15:30Z \r\n", moment},
        {"2027-03-04", std::nullopt},
        {"2027-03-04T10:15:30+01:00", std::nullopt},
        {"not a time", std::nullopt},
        {"", std::nullopt},
        {std::string(1000, ' ') + "2027-03-04T09:15:30Z", std::nullopt},
    };
    for (const auto &[text, expected] : cases) {
        SCOPED_TRACE(text);
        std::ofstream(keeper->heartbeatFile(), std::ios::binary | std::ios::trunc) << text;
        EXPECT_EQ(keeper->readHeartbeat(), expected);
    }
    std::filesystem::remove(keeper->heartbeatFile());
    EXPECT_EQ(keeper->readHeartbeat(), std::nullopt);
}

// The warning names the folder the note is really in (the record's, in the
// state folder) and goes once a write succeeds again; a later issue of
// another kind stays.
TEST_F(StretchKeeperTest, AHeartbeatThatCannotBeWrittenIsTheIssueUntilItIsWrittenAgain)
{
    const std::filesystem::path folder = keeper->heartbeatFile().parent_path();
    for (const bool replaced : {false, true}) {
        SCOPED_TRACE(replaced ? "another issue came since" : "the heartbeat's issue");
        std::filesystem::remove(keeper->heartbeatFile());
        std::filesystem::create_directory(keeper->heartbeatFile());
        keeper->writeHeartbeat(clock.now());
        ASSERT_TRUE(session->issue());
        EXPECT_TRUE(session->issue()->starts_with("Quorl could not write the note of when it last ran into the "
                                                  "folder of the project's record (" + folder.string()
                                                  + "), so time spent while it is closed may be counted wrongly; "
                                                    "make the folder writable or free space on its disk. Cause: "))
            << *session->issue();
        if (replaced)
            session->setIssue("Something else went wrong.");
        std::filesystem::remove(keeper->heartbeatFile());
        clock.advance(std::chrono::seconds(30));
        keeper->writeHeartbeat(clock.now());
        EXPECT_EQ(session->issue(), replaced ? std::optional<std::string>("Something else went wrong.") : std::nullopt);
        session->setIssue(std::nullopt);
    }
}

TEST_F(StretchKeeperTest, TheQuietTestReadsWhatRunsAndWhatWaits)
{
    struct Case {
        const char *name;
        std::function<void(ConversationRuntime &)> setup;
        bool quiet;
    };
    const std::vector<Case> cases{
        {"an idle runtime", [](ConversationRuntime &) {}, true},
        {"a turn", [](ConversationRuntime &runtime) { runtime.setTurnID("turn-1"); }, false},
        {"background tasks",
         [](ConversationRuntime &runtime) {
             ClaudeActivity made = reportOf("idle", false);
             made.tasks = {{"t-1", "running"}};
             runtime.setClaudeActivity(made);
         },
         false},
        {"a fork", [](ConversationRuntime &runtime) { runtime.setForking(true); }, false},
        {"an approval held by another conversation",
         [](ConversationRuntime &runtime) { runtime.setApprovals({approval("OTHER")}); }, false},
        {"a cancel request", [](ConversationRuntime &runtime) { runtime.cancelRequested = true; }, false},
        {"a pending compaction",
         [](ConversationRuntime &runtime) { runtime.compactionPending = CompactionReason::whenIdle(90000); }, false},
        {"another error", [](ConversationRuntime &runtime) { runtime.setError("The bridge stopped."); }, true},
        {"the usage limit with more words",
         [](ConversationRuntime &runtime) { runtime.setError(limitSentence + " Resets at five."); }, false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        const auto runtime = conversation(ConversationRole::planner);
        test.setup(*runtime);
        EXPECT_EQ(LifecycleStalls::isQuiet(*runtime), test.quiet);
    }
}

TEST(LifecycleStallsTest, MinutesRoundToTheNearestAndSayAtLeastOne)
{
    const std::vector<std::pair<double, std::string>> cases{
        {0, "1 minute"},
        {89, "1 minute"},
        {90, "2 minutes"},
        {150, "3 minutes"},
        {180, "3 minutes"},
        {-120, "1 minute"},
        {std::nan(""), "1 minute"},
        {-INFINITY, "1 minute"},
        {INFINITY, "9223372036854775807 minutes"},
        {1e300, "9223372036854775807 minutes"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(LifecycleStalls::minutes(seconds), text) << seconds;
}

} // namespace
} // namespace quorl::testing
