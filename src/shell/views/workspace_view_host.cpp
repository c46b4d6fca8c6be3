#include "shell/views/hosted_views.h"

#include "shell/views/workspace_view.h"

namespace quorl {

QWidget *makeWorkspaceView(AppModel &session, const HostedViewContext &context, QWidget *parent)
{
    return new WorkspaceView(session, context.conversations, context.scenes, context.git, QTimeZone::systemTimeZone(),
                             parent);
}

} // namespace quorl
