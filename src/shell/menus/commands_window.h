#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QWidget>

namespace quorl {

class AppModel;
class FocusedValueTracker;
class SceneRegistry;

// The project session of the window last in front that published one, else
// the root. Conversations are selected per project window, so a window that
// belongs to no project (the slash commands) reads the selection of the
// project the person was just working in, and keeps it while it is itself
// in front.
class FrontProjectSession final : public QObject {
    Q_OBJECT

public:
    explicit FrontProjectSession(AppModel &root, QObject *parent = nullptr);

    AppModel &session() const;

Q_SIGNALS:
    void changed();

private:
    void follow();
    void take(AppModel *session);

    QPointer<AppModel> m_root;
    QPointer<AppModel> m_last;
    FocusedValueTracker *m_tracker;
    QMetaObject::Connection m_lastGone;
};

// The content of the Slash Commands window: the command list for the front
// project session, built again when that session changes.
class CommandsWindow final : public QWidget {
    Q_OBJECT

public:
    static constexpr const char *sceneId = "app-commands";
    static constexpr QSize minimumWindowSize{600, 450};

    explicit CommandsWindow(FrontProjectSession &front, QWidget *parent = nullptr);

    AppModel *shownSession() const { return m_shown; }

private:
    void showList(AppModel &session);

    QPointer<AppModel> m_shown;
    QWidget *m_list = nullptr;
};

void declareCommandsScene(SceneRegistry &scenes, FrontProjectSession &front);

} // namespace quorl
