#pragma once

#include "record/record_schema.h"
#include "record/store_record.h"

#include <QUuid>

namespace quorl {

// One deployment that one release runs. The link has no order of its own:
// a release runs its deployments in the deployments' order.
struct ReleaseDeployment : StoreRecord {
    QUuid releaseID;
    QUuid deploymentID;

    ReleaseDeployment(const QUuid &releaseID, const QUuid &deploymentID);

    bool operator==(const ReleaseDeployment &) const = default;

    static const RecordSchema<ReleaseDeployment> schema;
};

} // namespace quorl
