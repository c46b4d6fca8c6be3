#include "shell/project_window/workspace_status_bar.h"
#include "shell/project_window/workspace_view.h"
#include "window_kit/hosted_views.h"

namespace quorl {

QWidget *makeWorkspaceView(AppModel &session, const HostedViewContext &context, QWidget *parent)
{
    auto *view = new WorkspaceView(session, context.conversations, context.scenes, context.git,
                                   QTimeZone::systemTimeZone(), parent);
    view->setSectionPages(context.sectionPage);
    if (context.registryAccount)
        view->statusBar()->setRegistryAccount(context.registryAccount());
    return view;
}

} // namespace quorl
