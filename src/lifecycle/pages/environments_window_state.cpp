#include "lifecycle/pages/environments_window_state.h"

#include "app/model/app_model.h"
#include "lifecycle/pages/environments_window_model.h"

namespace quorl {

EnvironmentsWindowState EnvironmentsWindowState::read(const AppModel &session, EnvironmentsWindowModel &model)
{
    EnvironmentsWindowState state;
    state.disk = model.disk();
    state.measuring = model.measuring();
    state.proving = model.proving();
    state.editing = model.editing();
    state.error = model.error();
    if (!session.project()) {
        state.content = Content::noProject;
        state.issue = noProject;
    } else if (!session.record() && session.recordIssue()) {
        state.content = Content::recordIssue;
        state.issue = *session.recordIssue();
    } else if (model.loader().issue()) {
        state.content = Content::loaderIssue;
        state.issue = *model.loader().issue();
    } else if (model.loader().value()) {
        state.content = Content::snapshot;
        state.snapshot = model.loader().value();
    }
    return state;
}

} // namespace quorl
