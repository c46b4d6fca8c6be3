#include "shell/menus/commands_window.h"

#include "app/model/app_model.h"
#include "platform/views/focused_values.h"
#include "platform/views/scene_registry.h"
#include "shell/menus/native_commands_view.h"

#include <QVBoxLayout>

namespace quorl {

FrontProjectSession::FrontProjectSession(AppModel &root, QObject *parent)
    : QObject(parent), m_root(&root), m_tracker(new FocusedValueTracker(this))
{
    connect(m_tracker, &FocusedValueTracker::changed, this, &FrontProjectSession::follow);
    follow();
}

AppModel &FrontProjectSession::session() const
{
    return m_last ? *m_last : *m_root;
}

void FrontProjectSession::follow()
{
    // A window that publishes no project leaves the last one standing.
    if (AppModel *published = m_tracker->current().projectSession)
        take(published);
}

void FrontProjectSession::take(AppModel *session)
{
    if (session == m_last.data())
        return;
    disconnect(m_lastGone);
    m_last = session;
    // A closed project hands the list back to the root.
    m_lastGone = connect(session, &QObject::destroyed, this, [this] {
        m_last = nullptr;
        Q_EMIT changed();
    });
    Q_EMIT changed();
}

CommandsWindow::CommandsWindow(FrontProjectSession &front, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("commandsWindow"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    QPointer<FrontProjectSession> followed(&front);
    connect(&front, &FrontProjectSession::changed, this, [this, followed] {
        if (followed)
            showList(followed->session());
    });
    showList(front.session());
}

void CommandsWindow::showList(AppModel &session)
{
    if (m_list && m_shown.data() == &session)
        return;
    if (m_list) {
        layout()->removeWidget(m_list);
        m_list->hide();
        m_list->deleteLater();
    }
    m_shown = &session;
    m_list = new NativeCommandsView(session, this);
    layout()->addWidget(m_list);
}

void declareCommandsScene(SceneRegistry &scenes, FrontProjectSession &front)
{
    Scene scene;
    scene.id = QString::fromLatin1(CommandsWindow::sceneId);
    scene.title = QStringLiteral("Slash Commands");
    scene.kind = SceneKind::singleWindow;
    scene.minimumSize = CommandsWindow::minimumWindowSize;
    scene.style = SceneStyle::standard;
    QPointer<FrontProjectSession> followed(&front);
    scene.content = [followed](const std::optional<WindowValue> &) -> QWidget * {
        return followed ? new CommandsWindow(*followed) : nullptr;
    };
    scenes.declare(std::move(scene));
}

} // namespace quorl
