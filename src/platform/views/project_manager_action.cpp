#include "platform/views/project_manager_action.h"

#include <QObject>
#include <QWidget>

namespace quorl {

namespace {

class InstalledProjectManagerAction final : public QObject {
    Q_OBJECT
public:
    InstalledProjectManagerAction(QWidget *host, ProjectManagerAction action)
        : QObject(host), action(std::move(action))
    {
    }
    ProjectManagerAction action;
};

InstalledProjectManagerAction *hostOf(const QWidget *widget)
{
    return widget->findChild<InstalledProjectManagerAction *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

void setProjectManagerAction(QWidget *host, ProjectManagerAction action)
{
    if (InstalledProjectManagerAction *existing = hostOf(host)) {
        existing->action = std::move(action);
        return;
    }
    new InstalledProjectManagerAction(host, std::move(action));
}

ProjectManagerAction askProjectManager(const QWidget *view)
{
    for (const QWidget *widget = view; widget; widget = widget->parentWidget()) {
        if (const InstalledProjectManagerAction *host = hostOf(widget))
            return host->action;
    }
    return {};
}

} // namespace quorl

#include "project_manager_action.moc"
