#pragma once

#include "operations_fixture.h"
#include "record/releases/deployment.h"
#include "record/types/gate_run.h"
#include "record/releases/release.h"

#include <string>
#include <vector>

namespace quorl::testing {

// The record with what releases are made of: epics whose gate is green,
// deployments, and release gate runs written as the gate runner leaves
// them.
class ReleaseTest : public OperationsTest {
protected:
    // An epic whose gate stage has a live completion.
    Epic readyEpic(const std::string &title);
    Deployment addDeployment(const std::string &name);
    // A release's own worktree environment.
    QUuid addEnvironment();
    // A release gate run started now; a result finishes it at once.
    GateRun addReleaseGate(const QUuid &releaseID, std::optional<GateResult> result);
    // A release of the given epics, started and, with a version, branched.
    Release startedRelease(const std::vector<QUuid> &epicIDs);
    Release branchedRelease(const std::vector<QUuid> &epicIDs, const std::string &version = "1.0.0");

    std::vector<std::string> epicTitles(const QUuid &releaseID);
    std::vector<std::string> deploymentNames(const std::vector<Deployment> &deployments);
};

} // namespace quorl::testing
