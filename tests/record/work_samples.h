#pragma once

#include "record/deployment.h"
#include "record/environment.h"
#include "record/epic.h"
#include "record/item.h"
#include "record/item_finding.h"
#include "record/outcome_story.h"
#include "record/phase.h"
#include "record/prototype.h"
#include "record/release.h"
#include "record/release_deployment.h"
#include "record/release_epic.h"
#include "record/service.h"
#include "record/stage_completion.h"
#include "record/subtask.h"

namespace quorl::testing {

// Records of the work, release and service tables that pass validation.
// The full ones set every optional field, the bare ones none; ids they
// refer to are the fixed ones below, so a store test can insert the rows
// they name first.
namespace sample {

QUuid itemID();
QUuid otherItemID();
QUuid epicID();
QUuid otherEpicID();
QUuid phaseID();
QUuid environmentID();
QUuid conversationID();
QUuid surfaceID();
QUuid releaseID();
QUuid deploymentID();

Item fullItem();
Item bareItem();
ItemFinding fullItemFinding();
ItemFinding bareItemFinding();
OutcomeStory outcomeStory();
Epic fullEpic();
Epic bareEpic();
Phase phase();
Subtask fullSubtask();
Subtask bareSubtask();
Prototype fullPrototype();
Prototype barePrototype();
StageCompletion fullStageCompletion();
StageCompletion bareStageCompletion();
Environment fullEnvironment();
Environment bareEnvironment();
Release fullRelease();
Release bareRelease();
Deployment fullDeployment();
Deployment bareDeployment();
ReleaseEpic releaseEpic();
ReleaseDeployment releaseDeployment();
Service fullService();
Service bareService();

} // namespace sample
} // namespace quorl::testing
