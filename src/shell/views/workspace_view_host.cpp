#include "shell/views/hosted_views.h"

#include "shell/views/workspace_status_bar.h"
#include "shell/views/workspace_view.h"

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
