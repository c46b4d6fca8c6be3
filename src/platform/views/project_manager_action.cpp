#include "platform/views/project_manager_action.h"

#include <QObject>
#include <QWidget>

namespace quorl {

namespace {

class ProjectManagerHost final : public QObject {
    Q_OBJECT
public:
    ProjectManagerHost(QWidget *host, ProjectManagerAction action) : QObject(host), action(std::move(action)) {}
    ProjectManagerAction action;
};

ProjectManagerHost *hostOf(const QWidget *widget)
{
    return widget->findChild<ProjectManagerHost *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

void setProjectManagerAction(QWidget *host, ProjectManagerAction action)
{
    if (ProjectManagerHost *existing = hostOf(host)) {
        existing->action = std::move(action);
        return;
    }
    new ProjectManagerHost(host, std::move(action));
}

ProjectManagerAction askProjectManager(const QWidget *view)
{
    for (const QWidget *widget = view; widget; widget = widget->parentWidget()) {
        if (const ProjectManagerHost *host = hostOf(widget))
            return host->action;
    }
    return {};
}

} // namespace quorl

#include "project_manager_action.moc"
