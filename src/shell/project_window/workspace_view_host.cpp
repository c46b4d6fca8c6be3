#include "shell/project_window/workspace_view.h"
#include "window_kit/hosted_views.h"

namespace quorl {

QWidget *makeWorkspaceView(AppModel &session, const HostedViewContext &context, QWidget *parent)
{
    auto *view = new WorkspaceView(session, context.conversations, context.scenes, context.git,
                                   QTimeZone::systemTimeZone(), parent);
    view->setSectionPages(context.sectionPage);
    if (context.registryLibrary)
        view->setRegistryLibrary(context.registryLibrary());
    return view;
}

} // namespace quorl
