#pragma once

#include "record/queries/stage_completion.h"
#include "record/releases/deployment.h"
#include "record/releases/release.h"
#include "record/releases/release_deployment.h"
#include "record/releases/release_epic.h"
#include "record/setup/environment.h"
#include "record/setup/service.h"
#include "record/types/epic.h"
#include "record/types/item.h"
#include "record/types/item_finding.h"
#include "record/types/outcome_story.h"
#include "record/types/phase.h"
#include "record/types/prototype.h"
#include "record/types/subtask.h"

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
