#include "record/releases/release_deployment.h"

#include "record/row.h"

namespace quorl {
namespace {

Columns encodeReleaseDeployment(const ReleaseDeployment &link)
{
    return {
        {"release_id", sqlUUID(link.releaseID)},
        {"deployment_id", sqlUUID(link.deploymentID)},
    };
}

ReleaseDeployment decodeReleaseDeployment(const Row &row)
{
    const QUuid releaseID = row.uuid("release_id");
    const QUuid deploymentID = row.uuid("deployment_id");
    return row.stamped(ReleaseDeployment(releaseID, deploymentID));
}

} // namespace

ReleaseDeployment::ReleaseDeployment(const QUuid &releaseID, const QUuid &deploymentID)
    : releaseID(releaseID), deploymentID(deploymentID)
{
}

const RecordSchema<ReleaseDeployment> ReleaseDeployment::schema{
    "release_deployments", encodeReleaseDeployment, decodeReleaseDeployment, acceptEveryRecord<ReleaseDeployment>};

} // namespace quorl
