#include "shell/views/hosted_views.h"

#include "shell/views/recent_projects_view.h"

namespace quorl {

QWidget *makeLauncherView(AppModel &root, const HostedViewContext &, QWidget *parent)
{
    return new RecentProjectsView(root, parent);
}

} // namespace quorl
