#include "work_samples.h"

#include "record_testing.h"

namespace quorl::testing::sample {

QUuid itemID() { return uuid("0a11c0de-0000-4000-8000-000000000001"); }
QUuid otherItemID() { return uuid("0a11c0de-0000-4000-8000-000000000002"); }
QUuid epicID() { return uuid("0a11c0de-0000-4000-8000-000000000003"); }
QUuid otherEpicID() { return uuid("0a11c0de-0000-4000-8000-000000000004"); }
QUuid phaseID() { return uuid("0a11c0de-0000-4000-8000-000000000005"); }
QUuid environmentID() { return uuid("0a11c0de-0000-4000-8000-000000000006"); }
QUuid conversationID() { return uuid("0a11c0de-0000-4000-8000-000000000007"); }
QUuid surfaceID() { return uuid("0a11c0de-0000-4000-8000-000000000008"); }
QUuid releaseID() { return uuid("0a11c0de-0000-4000-8000-000000000009"); }
QUuid deploymentID() { return uuid("0a11c0de-0000-4000-8000-00000000000a"); }

Item fullItem()
{
    return Item("Crash on sign-in", "It crashes when the network is slow.", ItemPriority::high, 3,
                ItemSourceKind::errors, 12, at("2026-01-05T10:00:00.000Z"), at("2026-01-09T16:20:00.500Z"),
                Resolution::story, at("2026-01-10T09:00:00.000Z"), "Only the retry path", epicID(), phaseID(), 2,
                environmentID(), conversationID(), true, PrototypeWish::required, ItemShape::story, ItemShape::epic,
                "Sturdy sign-in", at("2026-01-09T18:00:00.000Z"), at("2026-01-09T19:00:00.000Z"), otherItemID());
}

Item bareItem()
{
    return Item("Dark mode", "", ItemPriority::unsorted, 0, ItemSourceKind::person, 1, std::nullopt, std::nullopt,
                std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                std::nullopt, false, PrototypeWish::optional);
}

ItemFinding fullItemFinding()
{
    return ItemFinding(itemID(), conversationID(), "The crash needs a slow network.\nIt never happens on Wi-Fi.");
}

ItemFinding bareItemFinding()
{
    return ItemFinding(itemID(), std::nullopt, "Seen on two phones.");
}

OutcomeStory outcomeStory()
{
    return OutcomeStory(itemID(), 0, "Sign in with a passkey");
}

Epic fullEpic()
{
    return Epic(itemID(), "Passkeys", "Sign in without a password.", "Account recovery.", "c0ffee",
                at("2026-03-01T09:00:00.000Z"), at("2026-03-01T10:00:00.000Z"), at("2026-03-02T08:30:00.250Z"), 4,
                at("2026-03-01T11:00:00.000Z"), environmentID(), conversationID(), "Went well.", true, true, true,
                otherEpicID(), at("2026-03-09T17:45:00.999Z"));
}

Epic bareEpic()
{
    return Epic(std::nullopt, "Tonight", "", "", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false, false);
}

Phase phase()
{
    return Phase(epicID(), 1, "Accounts\nand keys", "");
}

Subtask fullSubtask()
{
    return Subtask(itemID(), 2, "The sign-in sheet", surfaceID(), "Its layout", "The colours", true);
}

Subtask bareSubtask()
{
    return Subtask(itemID(), -1, "The error banner", std::nullopt, "", "", false);
}

Prototype fullPrototype()
{
    return Prototype(itemID(), PrototypeMode::worktree, "/w/env2", surfaceID(), "The sheet slides up.",
                     at("2026-01-08T12:00:00.000Z"));
}

Prototype barePrototype()
{
    return Prototype(itemID(), PrototypeMode::scratch, "/tmp/sketch");
}

StageCompletion fullStageCompletion()
{
    return StageCompletion(Stage::epic(EpicStage::gate), epicID(), at("2026-03-05T15:00:00.000Z"),
                           Party::conversation(conversationID()), at("2026-03-06T09:00:00.000Z"));
}

StageCompletion bareStageCompletion()
{
    return StageCompletion(Stage::story(StoryStage::gate), itemID(), at("2026-03-05T15:00:00.000Z"), Party::person());
}

Environment fullEnvironment()
{
    return Environment(3, EnvironmentMode::worktree, "/w/env3", "story/sign-in", EnvironmentUserKind::item, itemID(),
                       "4300-4309", "node 22", "iPhone 16", surfaceID(), at("2026-02-01T10:00:00.000Z"),
                       "/w/env3/.setup.log", 52000, EnvironmentStatus::removed, 51000,
                       at("2026-02-04T10:00:00.000Z"));
}

Environment bareEnvironment()
{
    return Environment(0, EnvironmentMode::checkout, "/w/project", std::nullopt, std::nullopt, std::nullopt,
                       std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                       std::nullopt, EnvironmentStatus::up);
}

Release fullRelease()
{
    return Release(ReleaseKind::minor, ReleaseDeploys::green, "v1.4.0", at("2026-04-01T09:00:00.000Z"), "abc123",
                   environmentID(), conversationID(), at("2026-04-02T18:00:00.000Z"), "def456");
}

Release bareRelease()
{
    return Release(ReleaseKind::maintenance, ReleaseDeploys::word);
}

Deployment fullDeployment()
{
    return Deployment("Staging server", 1, "make deploy", "make smoke", "deploy/staging");
}

Deployment bareDeployment()
{
    return Deployment("App Store", 2, "fastlane release");
}

ReleaseEpic releaseEpic()
{
    return ReleaseEpic(releaseID(), epicID(), 1);
}

ReleaseDeployment releaseDeployment()
{
    return ReleaseDeployment(releaseID(), deploymentID());
}

Service fullService()
{
    return Service(conversationID(), environmentID(), "web", "npm run dev", "/w/env1/app", "3000-3002, 9229",
                   "http://localhost:3000", 4242, "npm run stop", "/w/env1/logs/web.log",
                   at("2026-03-01T09:00:00.000Z"), at("2026-03-01T12:00:00.000Z"));
}

Service bareService()
{
    return Service(std::nullopt, std::nullopt, "db", "postgres -D data", "/w/env1", std::nullopt, std::nullopt,
                   std::nullopt, std::nullopt, std::nullopt, unstamped, std::nullopt);
}

} // namespace quorl::testing::sample
