#include "release_fixture.h"

#include "record/operations/environment_operations.h"
#include "record/operations/stage_completion_operations.h"
#include "record/releases/deployment_operations.h"
#include "record/releases/release_composition_operations.h"
#include "record/releases/release_progression_operations.h"
#include "record/releases/release_queries.h"
#include "record/setup/environment.h"

namespace quorl::testing {

Epic ReleaseTest::readyEpic(const std::string &title)
{
    const Epic epic = addEpic(title);
    session().transaction([&] { completeRow(session(), Stage::epic(EpicStage::gate), epic.id, Party::quorl()); });
    return epic;
}

Deployment ReleaseTest::addDeployment(const std::string &name)
{
    return setDeployment(session(), name, "deploy " + name, std::nullopt, std::nullopt, std::nullopt);
}

QUuid ReleaseTest::addEnvironment()
{
    return insertEnvironment(session(), Environment(0, EnvironmentMode::worktree, "/tmp/release", std::nullopt,
                                                    std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                    std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                                    std::nullopt, EnvironmentStatus::creating))
        .id;
}

GateRun ReleaseTest::addReleaseGate(const QUuid &releaseID, std::optional<GateResult> result)
{
    const std::optional<Date> finishedAt = result ? std::optional(session().now()) : std::nullopt;
    return session().insert(GateRun(GateKind::release, releaseID, "abc123", GateRequester::quorl, session().now(),
                                    finishedAt, result));
}

Release ReleaseTest::startedRelease(const std::vector<QUuid> &epicIDs)
{
    const Release release = createRelease(session(), ReleaseKind::minor, epicIDs);
    return startRelease(session(), release.id, Party::person());
}

Release ReleaseTest::branchedRelease(const std::vector<QUuid> &epicIDs, const std::string &version)
{
    const Release release = startedRelease(epicIDs);
    return beginRelease(session(), release.id, *ReleaseVersion::parse(version), "base000", addEnvironment());
}

std::vector<std::string> ReleaseTest::epicTitles(const QUuid &releaseID)
{
    std::vector<std::string> titles;
    for (const ReleaseEpic &link : epicsOfRelease(session(), releaseID))
        titles.push_back(session().require<Epic>(link.epicID).title + "@" + std::to_string(link.position));
    return titles;
}

std::vector<std::string> ReleaseTest::deploymentNames(const std::vector<Deployment> &deployments)
{
    std::vector<std::string> names;
    for (const Deployment &deployment : deployments)
        names.push_back(deployment.name + "@" + std::to_string(deployment.position));
    return names;
}

} // namespace quorl::testing
