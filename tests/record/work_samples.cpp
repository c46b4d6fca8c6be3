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
