// The record operations, made once for each of the application's record
// types here, so that no other source generates them. A new record type is
// added to this list.

#include "record/deployment.h"
#include "record/environment.h"
#include "record/epic.h"
#include "record/event.h"
#include "record/finding.h"
#include "record/gate_run.h"
#include "record/gate_run_test.h"
#include "record/input.h"
#include "record/item.h"
#include "record/item_finding.h"
#include "record/item_scope.h"
#include "record/note.h"
#include "record/option.h"
#include "record/outcome_story.h"
#include "record/phase.h"
#include "record/project_row.h"
#include "record/project_test.h"
#include "record/prototype.h"
#include "record/question.h"
#include "record/release.h"
#include "record/release_deployment.h"
#include "record/release_epic.h"
#include "record/role_conversation.h"
#include "record/scope.h"
#include "record/scope_path.h"
#include "record/scope_surface.h"
#include "record/service.h"
#include "record/show.h"
#include "record/stage_completion.h"
#include "record/story_test.h"
#include "record/stretch.h"
#include "record/subtask.h"
#include "record/surface.h"
#include "record/test_scope.h"
#include "record/store_operations.h"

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
