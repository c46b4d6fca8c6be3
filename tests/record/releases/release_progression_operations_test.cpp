#include "release_fixture.h"

#include "record/operations/event_recording.h"
#include "record/operations/input_operations.h"
#include "record/types/question.h"
#include "record/releases/release_composition_operations.h"
#include "record/releases/release_progression_operations.h"
#include "record/releases/release_queries.h"
#include "record/releases/release_stage.h"
#include "record/operations/stage_completion_operations.h"
#include "record/queries/work_queries.h"

#include <functional>

namespace quorl::testing {
namespace {

using History = std::vector<std::pair<std::string, std::optional<std::string>>>;

class ReleaseProgressionTest : public ReleaseTest {
protected:
    ReleaseStage stageOf(const Release &release) { return releaseStage(session(), release.id); }

    ReleaseVersion version(const std::string &text) { return *ReleaseVersion::parse(text); }

    Release releaseOfKind(ReleaseKind kind, std::optional<std::string> fixedVersion = std::nullopt)
    {
        Release release = createRelease(session(), kind, {});
        if (!fixedVersion)
            return release;
        release.startedAt = session().now();
        release.version = fixedVersion;
        return update(release);
    }
};

TEST_F(ReleaseProgressionTest, TheReadsOfEveryEpicAtOnceAgreeWithThoseOfEachEpic)
{
    const Epic waiting = readyEpic("Waiting");
    const Epic outTwice = readyEpic("Out twice");
    const Epic reopened = readyEpic("Reopened");
    const Epic planned = addEpic("Planned");
    advance();
    recordEvent(session(), EventKind::released, EventSubjectKind::epic, outTwice.id);
    advance();
    recordEvent(session(), EventKind::released, EventSubjectKind::epic, outTwice.id);
    recordEvent(session(), EventKind::released, EventSubjectKind::epic, planned.id);
    voidIfLive(session(), Stage::epic(EpicStage::gate), reopened.id);

    const std::map<QUuid, Date> times = epicReleaseTimes(session());
    const std::set<QUuid> ready = readyEpics(session());
    for (const Epic &epic : {waiting, outTwice, reopened, planned}) {
        const auto time = times.find(epic.id);
        EXPECT_EQ(time == times.end() ? std::nullopt : std::optional(time->second), epicReleased(session(), epic.id))
            << epic.title;
        EXPECT_EQ(ready.contains(epic.id), isReady(session(), epic.id)) << epic.title;
    }
    EXPECT_EQ(times.at(outTwice.id), session().now());
    EXPECT_EQ(ready, std::set<QUuid>{waiting.id});
}

TEST_F(ReleaseProgressionTest, WalksAReleaseThroughEveryStage)
{
    const Epic checkout = readyEpic("Checkout");
    const Epic search = readyEpic("Search");
    const RoleConversation driver = addConversation(ConversationRole::projectManager);
    const Release release = createRelease(session(), ReleaseKind::minor, {checkout.id, search.id});
    EXPECT_EQ(stageOf(release), ReleaseStage::planned);

    advance();
    const Release started = startRelease(session(), release.id, Party::conversation(driver.id));
    EXPECT_EQ(started.startedAt, session().now());
    EXPECT_EQ(stageOf(release), ReleaseStage::build);
    advance();
    addReleaseGate(release.id, GateResult::green);

    advance();
    const Release stopped = stopRelease(session(), release.id, "Stopped by\n  the person. ", Party::person());
    EXPECT_FALSE(stopped.startedAt);
    EXPECT_EQ(stageOf(release), ReleaseStage::planned);
    EXPECT_FALSE(liveCompletion(session(), Stage::release(ReleaseStage::planned), release.id));

    advance();
    startRelease(session(), release.id, Party::person());
    EXPECT_EQ(stageOf(release), ReleaseStage::build) << "the green run from before the stop no longer counts";
    EXPECT_FALSE(releaseGateRun(session(), release.id));

    const QUuid environment = addEnvironment();
    const Release branched = beginRelease(session(), release.id, version("v1.3.0"), "base111", environment);
    EXPECT_EQ(branched.version, "1.3.0");
    EXPECT_EQ(branched.baseCommit, "base111");
    EXPECT_EQ(branched.environmentID, environment);
    EXPECT_TRUE(branched.isUnderWay());
    EXPECT_EQ(stageOf(release), ReleaseStage::build);

    struct Run {
        std::optional<GateResult> result;
        ReleaseStage stage;
    };
    for (const Run &run : std::vector<Run>{{std::nullopt, ReleaseStage::tests},
                                           {GateResult::red, ReleaseStage::tests},
                                           {GateResult::aborted, ReleaseStage::tests},
                                           {GateResult::green, ReleaseStage::deploy}}) {
        advance();
        const GateRun gate = addReleaseGate(release.id, run.result);
        EXPECT_EQ(releaseGateRun(session(), release.id)->id, gate.id);
        EXPECT_EQ(stageOf(release), run.stage);
    }

    advance();
    released(session(), release.id, "rel777");
    const Release out = session().require<Release>(release.id);
    EXPECT_EQ(out.releasedAt, session().now());
    EXPECT_EQ(out.releasedCommit, "rel777");
    EXPECT_EQ(stageOf(release), ReleaseStage::released);
    EXPECT_EQ(liveCompletion(session(), Stage::release(ReleaseStage::released), release.id)->completedBy,
              Party::quorl());

    EXPECT_EQ(history(release.id), (History{{"stage_completed", "planned"},
                                            {"release_started", std::nullopt},
                                            {"release_stopped", "Stopped by · the person."},
                                            {"stage_completed", "planned"},
                                            {"release_started", std::nullopt},
                                            {"stage_completed", "released"},
                                            {"released", "v1.3.0"}}));
    const std::vector<Event> events = eventsOf(release.id);
    EXPECT_EQ(events[0].conversationID, driver.id);
    EXPECT_EQ(events[1].conversationID, driver.id);
    EXPECT_EQ(events[2].conversationID, std::nullopt);
    EXPECT_EQ(events.back().commitSHA, "rel777");
    for (const Epic &epic : {checkout, search}) {
        EXPECT_EQ(history(epic.id).back(), std::pair(std::string("released"), std::optional<std::string>("in v1.3.0")));
        EXPECT_EQ(eventsOf(epic.id).back().commitSHA, "rel777");
        EXPECT_EQ(epicReleased(session(), epic.id), out.releasedAt);
        EXPECT_FALSE(isReady(session(), epic.id));
    }
}

TEST_F(ReleaseProgressionTest, RefusesTransitionsOutOfTurn)
{
    const Epic checkout = readyEpic("Checkout");
    const Epic search = readyEpic("Search");
    const Epic later = readyEpic("Later");
    const Release empty = createRelease(session(), ReleaseKind::minor, {});
    const Release planned = createRelease(session(), ReleaseKind::minor, {checkout.id});
    const Release started = startedRelease({search.id});
    const Release branched = branchedRelease({later.id}, "2.0.0");
    const Release out = branchedRelease({readyEpic("Out").id}, "1.0.0");
    released(session(), out.id, "rel000");

    const Epic unready = readyEpic("Unready");
    const Release waiting = startedRelease({unready.id});
    StageCompletion gate = *liveCompletion(session(), Stage::epic(EpicStage::gate), unready.id);
    gate.voidedAt = session().now();
    update(gate);

    const auto start = [&](const Release &r) { startRelease(session(), r.id, Party::person()); };
    const QUuid environment = addEnvironment();
    const auto begin = [&](const Release &r) {
        beginRelease(session(), r.id, version("3.0.0"), "base", environment);
    };
    const auto stop = [&](const Release &r) { stopRelease(session(), r.id, "why", Party::person()); };
    const auto release = [&](const Release &r) { released(session(), r.id, "abc"); };
    struct Case {
        std::string name;
        std::function<void(const Release &)> transition;
        Release subject;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {"start without epics", start, empty, "A release needs an epic before it starts."},
        {"start twice", start, started, "This release has already started."},
        {"start branched", start, branched, "This release has already started."},
        {"start released", start, out, "This release has already started."},
        {"branch planned", begin, planned, "Only a started release not yet branched is branched."},
        {"branch twice", begin, branched, "Only a started release not yet branched is branched."},
        {"branch released", begin, out, "Only a started release not yet branched is branched."},
        {"branch unready", begin, waiting, "\u2018Unready\u2019 is not ready, so the release cannot be branched yet."},
        {"stop planned", stop, planned, "This release has not started."},
        {"stop released", stop, out, "This release is out."},
        {"release planned", release, planned, "This release is not under way."},
        {"release started", release, started, "This release is not under way."},
        {"release twice", release, out, "This release is already out."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_REFUSED(c.transition(c.subject), c.refusal);
    }
    const Release deleted = createRelease(session(), ReleaseKind::minor, {});
    deleteRelease(session(), deleted.id);
    EXPECT_REFUSED(start(deleted),
                   "No live releases row " + deleted.id.toString(QUuid::WithoutBraces).toUpper().toStdString() + ".");
}

TEST_F(ReleaseProgressionTest, StoppingKeepsTheEnvironmentUntilItCloses)
{
    const Release branched = branchedRelease({readyEpic("E").id}, "1.2.3");
    const RoleConversation agent = addConversation(ConversationRole::projectManager);
    setReleaseAgent(session(), branched.id, agent.id);
    const Release stopped = stopRelease(session(), branched.id, "Stopped by the person.", Party::person());
    EXPECT_FALSE(stopped.version);
    EXPECT_FALSE(stopped.baseCommit);
    EXPECT_EQ(stopped.environmentID, branched.environmentID);
    EXPECT_EQ(stopped.agentConversationID, agent.id);
    EXPECT_EQ(stageOf(stopped), ReleaseStage::planned);
    releaseEnvironmentClosed(session(), branched.id);
    EXPECT_FALSE(session().require<Release>(branched.id).environmentID);
    EXPECT_EQ(completionsOf(session(), StageSubject::release(branched.id), true).size(), 1u)
        << "the voided completion stays";
}

TEST_F(ReleaseProgressionTest, PlansVersionsAlongTheWorkingOrder)
{
    struct Planned {
        ReleaseKind kind;
        std::optional<std::string> fixed;
        std::string expected;
    };
    struct Case {
        std::string name;
        std::optional<std::string> after;
        std::vector<Planned> releases;
    };
    const std::vector<Case> cases = {
        {"two minors after a tag",
         "2.3.4",
         {{ReleaseKind::minor, std::nullopt, "2.4.0"}, {ReleaseKind::minor, std::nullopt, "2.5.0"}}},
        {"a lower fixed version lowers nothing",
         "2.3.4",
         {{ReleaseKind::major, "1.0.0", "1.0.0"}, {ReleaseKind::maintenance, std::nullopt, "2.3.5"}}},
        {"a higher fixed version leads",
         "v1.4.2",
         {{ReleaseKind::minor, "1.5.0", "1.5.0"},
          {ReleaseKind::minor, std::nullopt, "1.6.0"},
          {ReleaseKind::maintenance, std::nullopt, "1.6.1"}}},
        {"first major without a tag", std::nullopt, {{ReleaseKind::major, std::nullopt, "1.0.0"}}},
        {"first minor without a tag", std::nullopt, {{ReleaseKind::minor, std::nullopt, "0.1.0"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        for (const Release &old : releases(session()))
            session().remove<Release>(old.id);
        std::vector<Release> made;
        for (const Planned &p : c.releases) {
            advance();
            made.push_back(releaseOfKind(p.kind, p.fixed));
        }
        const std::optional<ReleaseVersion> after = c.after ? ReleaseVersion::parse(*c.after) : std::nullopt;
        for (std::size_t i = 0; i < made.size(); ++i)
            EXPECT_EQ(plannedVersion(session(), made[i].id, after).description(), c.releases[i].expected);
    }

    const Release out = branchedRelease({readyEpic("E").id}, "0.9.0");
    released(session(), out.id, "rel");
    EXPECT_EQ(plannedVersion(session(), out.id, version("5.0.0")).description(), "0.9.0");
}

TEST_F(ReleaseProgressionTest, ListsStartedReleasesFirstByTheirStart)
{
    const Release early = createRelease(session(), ReleaseKind::minor, {readyEpic("A").id});
    advance();
    const Release planned = createRelease(session(), ReleaseKind::minor, {});
    advance();
    const Release second = createRelease(session(), ReleaseKind::minor, {readyEpic("B").id});
    advance();
    const Release third = createRelease(session(), ReleaseKind::minor, {readyEpic("C").id});
    advance();
    startRelease(session(), third.id, Party::person());
    startRelease(session(), second.id, Party::person());
    advance();
    startRelease(session(), early.id, Party::person());
    const Release out = branchedRelease({readyEpic("D").id});
    released(session(), out.id, "rel");

    const auto ids = [](const std::vector<Release> &list) {
        std::vector<QUuid> result;
        for (const Release &release : list)
            result.push_back(release.id);
        return result;
    };
    EXPECT_EQ(ids(releasesInOrder(session())), (std::vector<QUuid>{second.id, third.id, early.id, planned.id}));
    EXPECT_EQ(ids(releasesTakingEpics(session())), (std::vector<QUuid>{planned.id}));
    EXPECT_EQ(ids(releases(session())), (std::vector<QUuid>{early.id, planned.id, second.id, third.id, out.id}));
}

TEST_F(ReleaseProgressionTest, FindsTheOldestOpenQuestionOfTheReleaseAgent)
{
    const Release release = createRelease(session(), ReleaseKind::minor, {});
    EXPECT_FALSE(personQuestion(session(), release.id));
    const RoleConversation agent = addConversation(ConversationRole::projectManager);
    const RoleConversation other = addConversation(ConversationRole::developer);
    setReleaseAgent(session(), release.id, agent.id);
    EXPECT_FALSE(personQuestion(session(), release.id));

    const auto ask = [&](const RoleConversation &by) {
        const Question question = session().insert(Question(by.id, "Ship it?", std::nullopt, QuestionRoute::person,
                                                            std::nullopt, session().now(), std::nullopt, std::nullopt,
                                                            std::nullopt, std::nullopt, std::nullopt));
        advance();
        return session().transaction([&] {
            return openInputRow(session(), Input(InputKind::answer, question.id, std::nullopt, std::nullopt,
                                                 session().now(), Party::conversation(by.id), std::nullopt,
                                                 std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                 std::nullopt));
        });
    };
    ask(other);
    const Input first = ask(agent);
    const Input second = ask(agent);
    EXPECT_EQ(personQuestion(session(), release.id)->id, first.id);
    session().transaction([&] { answerInputRow(session(), first.id, InputVerdict::answered, "yes"); });
    EXPECT_EQ(personQuestion(session(), release.id)->id, second.id);
}

} // namespace
} // namespace quorl::testing
