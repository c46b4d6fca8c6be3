#include "shell/launcher/recent_projects_view.h"
#include "window_kit/hosted_views.h"

namespace quorl {

QWidget *makeLauncherView(AppModel &root, const HostedViewContext &, QWidget *parent)
{
    return new RecentProjectsView(root, parent);
}

} // namespace quorl
