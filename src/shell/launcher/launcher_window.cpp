#include "shell/launcher/launcher_window.h"

#include "app/model/app_model.h"
#include "app/model/app_shared.h"

#include <QTimer>
#include <QVBoxLayout>

namespace quorl {

LauncherWindow::LauncherWindow(AppModel &root, const HostedViewContext &context, Actions actions, QWidget *parent)
    : QWidget(parent), m_root(&root), m_actions(std::move(actions))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(makeLauncherView(root, context, this));
    setMinimumSize(minimumWindowSize);
    setWindowTitle(QStringLiteral("Quorl"));
}

void LauncherWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_root)
        return;
    AppShared &shared = m_root->shared();
    shared.launcherWindow = this;
    if (m_appeared)
        return;
    m_appeared = true;
    if (m_actions.configure)
        m_actions.configure();
    QPointer<AppModel> root = m_root;
    shared.closeLauncher = [root] {
        if (!root || !root->shared().launcherWindow)
            return;
        QPointer<QObject> window = root->shared().launcherWindow;
        root->shared().launcherWindow = nullptr;
        if (auto *widget = qobject_cast<QWidget *>(window.data()))
            widget->close();
    };
    if (shared.windowsRestored)
        return;
    shared.windowsRestored = true;
    QPointer<LauncherWindow> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_actions.openProjectWindows && self->m_actions.openProjectWindows())
            self->closeSoon();
    });
}

void LauncherWindow::closeSoon()
{
    QPointer<AppModel> root = m_root;
    QTimer::singleShot(0, this, [root] {
        if (root && root->shared().closeLauncher)
            root->shared().closeLauncher();
    });
}

} // namespace quorl
