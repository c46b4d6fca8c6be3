#include "release_fixture.h"

#include "record/releases/deployment_operations.h"
#include "record/operations/event_recording.h"
#include "record/releases/release_composition_operations.h"
#include "record/releases/release_progression_operations.h"
#include "record/releases/release_queries.h"
#include "record/operations/stage_completion_operations.h"

#include <functional>

namespace quorl::testing {
namespace {

using ReleaseCompositionTest = ReleaseTest;

TEST_F(ReleaseCompositionTest, CreatesAReleaseOfEveryDeploymentAndTheEpicsInOrder)
{
    addDeployment("Web");
    addDeployment("Store");
    const Epic first = readyEpic("First");
    const Epic second = readyEpic("Second");
    const Release release = createRelease(session(), ReleaseKind::maintenance, {second.id, first.id});
    EXPECT_EQ(release.kind, ReleaseKind::maintenance);
    EXPECT_EQ(release.deploys, ReleaseDeploys::word);
    EXPECT_FALSE(release.isStarted());
    EXPECT_EQ(epicTitles(release.id), (std::vector<std::string>{"Second@1", "First@2"}));
    EXPECT_EQ(releaseHolding(session(), first.id)->id, release.id);
    EXPECT_TRUE(history(release.id).empty()) << "composing is no transition";

    addDeployment("Docs");
    setDeployment(session(), "Store", std::nullopt, std::nullopt, std::nullopt, 1);
    EXPECT_EQ(deploymentNames(deploymentsOfRelease(session(), release.id)),
              (std::vector<std::string>{"Store@1", "Web@2"}));
    removeDeployment(session(), "Store");
    EXPECT_EQ(deploymentNames(deploymentsOfRelease(session(), release.id)), (std::vector<std::string>{"Web@1"}));
}

TEST_F(ReleaseCompositionTest, RefusesEpicsThatCannotJoin)
{
    const Epic ready = readyEpic("Ready");
    const Epic unready = addEpic("Unready");
    const Epic out = readyEpic("Out");
    session().transaction([&] {
        recordEvent(session(), EventKind::released, EventSubjectKind::epic, out.id, std::nullopt, "in v1.0.0");
    });
    const Epic held = readyEpic("Held");
    const Release other = createRelease(session(), ReleaseKind::minor, {held.id});

    struct Case {
        std::vector<QUuid> epics;
        std::string refusal;
    };
    const std::vector<Case> cases = {
        {{ready.id, out.id}, "\u2018Out\u2019 is already released."},
        {{unready.id}, "\u2018Unready\u2019 is not ready: its gate is not green."},
        {{ready.id, ready.id}, "\u2018Ready\u2019 is already in this release."},
        {{held.id}, "\u2018Held\u2019 is in another release; take it out of that one first."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.refusal);
        EXPECT_REFUSED(createRelease(session(), ReleaseKind::major, c.epics), c.refusal);
    }

    const Release release = createRelease(session(), ReleaseKind::major, {ready.id});
    EXPECT_REFUSED(quorl::addEpic(session(), held.id, release.id),
                   "\u2018Held\u2019 is in another release; take it out of that one first.");
    EXPECT_REFUSED(quorl::addEpic(session(), ready.id, release.id), "\u2018Ready\u2019 is already in this release.");
    deleteRelease(session(), other.id);
    quorl::addEpic(session(), held.id, release.id);
    EXPECT_EQ(epicTitles(release.id), (std::vector<std::string>{"Ready@1", "Held@2"}));
    EXPECT_FALSE(session().fetch<Release>(other.id));
    EXPECT_EQ(liveCount("release_epics"), 2);
    EXPECT_EQ(rowCount("release_epics"), 3) << "deleting keeps the rows";
}

TEST_F(ReleaseCompositionTest, MovesAnEpicToItsNewPlace)
{
    const Epic a = readyEpic("A");
    const Epic b = readyEpic("B");
    const Epic c = readyEpic("C");
    const Release release = createRelease(session(), ReleaseKind::minor, {a.id, b.id, c.id});
    struct Case {
        QUuid epic;
        std::int64_t position;
        std::vector<std::string> order;
    };
    const std::vector<Case> cases = {
        {c.id, 1, {"C@1", "A@2", "B@3"}},
        {c.id, -5, {"C@1", "A@2", "B@3"}},
        {c.id, 99, {"A@1", "B@2", "C@3"}},
        {a.id, 2, {"B@1", "A@2", "C@3"}},
        {a.id, 4, {"B@1", "C@2", "A@3"}},
    };
    for (const Case &step : cases) {
        const auto before = snapshot();
        const bool unchanged = epicTitles(release.id) == step.order;
        moveEpic(session(), step.epic, release.id, step.position);
        EXPECT_EQ(epicTitles(release.id), step.order);
        EXPECT_EQ(before == snapshot(), unchanged) << "a move that changes nothing writes nothing";
    }
    removeEpic(session(), c.id, release.id);
    EXPECT_EQ(epicTitles(release.id), (std::vector<std::string>{"B@1", "A@2"}));
    EXPECT_REFUSED(removeEpic(session(), c.id, release.id), "That epic is not in this release.");
    EXPECT_REFUSED(moveEpic(session(), c.id, release.id, 1), "That epic is not in this release.");
}

TEST_F(ReleaseCompositionTest, AnEpicIsReadyWhileItsGateIsGreenAndItIsNotOut)
{
    const Epic epic = readyEpic("E");
    EXPECT_TRUE(isReady(session(), epic.id));
    StageCompletion gate = *liveCompletion(session(), Stage::epic(EpicStage::gate), epic.id);
    gate.voidedAt = session().now();
    update(gate);
    EXPECT_FALSE(isReady(session(), epic.id));

    const Epic released = readyEpic("Out");
    advance();
    const Date at = session().now();
    session().transaction([&] {
        recordEvent(session(), EventKind::released, EventSubjectKind::epic, released.id, std::nullopt, "in v1.0.0");
    });
    EXPECT_FALSE(isReady(session(), released.id));
    EXPECT_EQ(epicReleased(session(), released.id), at);
    EXPECT_FALSE(epicReleased(session(), epic.id));
}

TEST_F(ReleaseCompositionTest, ChoosesTheDeploymentsItRuns)
{
    const Deployment web = addDeployment("Web");
    const Deployment store = addDeployment("Store");
    const Deployment docs = addDeployment("Docs");
    const Release release = createRelease(session(), ReleaseKind::minor, {});
    setDeployments(session(), {docs.id, web.id}, release.id);
    EXPECT_EQ(deploymentNames(deploymentsOfRelease(session(), release.id)),
              (std::vector<std::string>{"Web@1", "Docs@3"}));
    EXPECT_EQ(liveCount("release_deployments"), 2);
    EXPECT_EQ(rowCount("release_deployments"), 3);

    const QUuid gone = store.id;
    removeDeployment(session(), "Store");
    EXPECT_REFUSED(setDeployments(session(), {web.id, gone}, release.id),
                   "No live deployments row " + gone.toString(QUuid::WithoutBraces).toUpper().toStdString() + ".");
    EXPECT_EQ(setKind(session(), ReleaseKind::major, release.id).kind, ReleaseKind::major);
    EXPECT_EQ(setDeploys(session(), ReleaseDeploys::green, release.id).deploys, ReleaseDeploys::green);
}

TEST_F(ReleaseCompositionTest, AStartedReleaseIsSettledUntilStopped)
{
    const Epic first = readyEpic("First");
    const Epic second = readyEpic("Second");
    const Epic third = readyEpic("Third");
    const Deployment web = addDeployment("Web");
    const Release started = startedRelease({first.id, second.id});
    const Release out = branchedRelease({third.id});
    released(session(), out.id, "fff999");
    const Epic spare = readyEpic("Spare");

    const std::string epicsSettled = "A release's epics are settled when it starts; stop it to change them.";
    const std::string epicsOut = "This release is out; its epics are settled.";
    const std::string settingsSettled = "A release's settings are settled when it starts; stop it to change them.";
    const std::string stopFirst = "A started release is stopped before it is deleted.";
    struct Case {
        std::string name;
        std::function<void(const QUuid &)> change;
        std::string whileStarted;
        std::string onceOut;
    };
    const std::vector<Case> cases = {
        {"add", [&](const QUuid &id) { quorl::addEpic(session(), spare.id, id); }, epicsSettled, epicsOut},
        {"move", [&](const QUuid &id) { moveEpic(session(), second.id, id, 1); }, epicsSettled, epicsOut},
        {"remove", [&](const QUuid &id) { removeEpic(session(), second.id, id); }, epicsSettled, epicsOut},
        {"kind", [&](const QUuid &id) { setKind(session(), ReleaseKind::major, id); }, settingsSettled,
         settingsSettled},
        {"deploys", [&](const QUuid &id) { setDeploys(session(), ReleaseDeploys::green, id); }, settingsSettled,
         settingsSettled},
        {"deployments", [&](const QUuid &id) { setDeployments(session(), {web.id}, id); }, settingsSettled,
         settingsSettled},
        {"delete", [&](const QUuid &id) { deleteRelease(session(), id); }, stopFirst, stopFirst},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_REFUSED(c.change(started.id), c.whileStarted);
        EXPECT_REFUSED(c.change(out.id), c.onceOut);
    }

    stopRelease(session(), started.id, "Stopped by the person.", Party::person());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        c.change(started.id);
    }
    EXPECT_FALSE(session().fetch<Release>(started.id));
}

} // namespace
} // namespace quorl::testing
