// The record operations, made once for each of the application's record
// types here, so that no other source generates them. A new record type is
// added to this list.

#include "record/database/project_row.h"
#include "record/queries/stage_completion.h"
#include "record/releases/deployment.h"
#include "record/releases/release.h"
#include "record/releases/release_deployment.h"
#include "record/releases/release_epic.h"
#include "record/setup/environment.h"
#include "record/setup/finding.h"
#include "record/setup/project_test.h"
#include "record/setup/scope.h"
#include "record/setup/scope_path.h"
#include "record/setup/scope_surface.h"
#include "record/setup/service.h"
#include "record/setup/surface.h"
#include "record/setup/test_scope.h"
#include "record/store_operations.h"
#include "record/types/epic.h"
#include "record/types/event.h"
#include "record/types/gate_run.h"
#include "record/types/gate_run_test.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record/types/item_finding.h"
#include "record/types/item_scope.h"
#include "record/types/note.h"
#include "record/types/option.h"
#include "record/types/outcome_story.h"
#include "record/types/phase.h"
#include "record/types/prototype.h"
#include "record/types/question.h"
#include "record/types/role_conversation.h"
#include "record/types/show.h"
#include "record/types/story_test.h"
#include "record/types/stretch.h"
#include "record/types/subtask.h"

namespace quorl {

QUORL_MAKE_RECORD_OPERATIONS(Deployment);
QUORL_MAKE_RECORD_OPERATIONS(Environment);
QUORL_MAKE_RECORD_OPERATIONS(Epic);
QUORL_MAKE_RECORD_OPERATIONS(Event);
QUORL_MAKE_RECORD_OPERATIONS(Finding);
QUORL_MAKE_RECORD_OPERATIONS(GateRun);
QUORL_MAKE_RECORD_OPERATIONS(GateRunTest);
QUORL_MAKE_RECORD_OPERATIONS(Input);
QUORL_MAKE_RECORD_OPERATIONS(Item);
QUORL_MAKE_RECORD_OPERATIONS(ItemFinding);
QUORL_MAKE_RECORD_OPERATIONS(ItemScope);
QUORL_MAKE_RECORD_OPERATIONS(Note);
QUORL_MAKE_RECORD_OPERATIONS(Option);
QUORL_MAKE_RECORD_OPERATIONS(OutcomeStory);
QUORL_MAKE_RECORD_OPERATIONS(Phase);
QUORL_MAKE_RECORD_OPERATIONS(ProjectRow);
QUORL_MAKE_RECORD_OPERATIONS(ProjectTest);
QUORL_MAKE_RECORD_OPERATIONS(Prototype);
QUORL_MAKE_RECORD_OPERATIONS(Question);
QUORL_MAKE_RECORD_OPERATIONS(Release);
QUORL_MAKE_RECORD_OPERATIONS(ReleaseDeployment);
QUORL_MAKE_RECORD_OPERATIONS(ReleaseEpic);
QUORL_MAKE_RECORD_OPERATIONS(RoleConversation);
QUORL_MAKE_RECORD_OPERATIONS(Scope);
QUORL_MAKE_RECORD_OPERATIONS(ScopePath);
QUORL_MAKE_RECORD_OPERATIONS(ScopeSurface);
QUORL_MAKE_RECORD_OPERATIONS(Service);
QUORL_MAKE_RECORD_OPERATIONS(Show);
QUORL_MAKE_RECORD_OPERATIONS(StageCompletion);
QUORL_MAKE_RECORD_OPERATIONS(StoryTest);
QUORL_MAKE_RECORD_OPERATIONS(Stretch);
QUORL_MAKE_RECORD_OPERATIONS(Subtask);
QUORL_MAKE_RECORD_OPERATIONS(Surface);
QUORL_MAKE_RECORD_OPERATIONS(TestScope);

} // namespace quorl
