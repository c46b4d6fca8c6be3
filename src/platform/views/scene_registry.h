#pragma once

#include "platform/views/window_value.h"

#include <QObject>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QWidget;

namespace quorl {

enum class SceneKind { singleWindow, windowGroup };

// A hidden title bar means the content draws its head inside the window;
// the window keeps the desktop's decorations in every style.
enum class SceneStyle { standard, hiddenTitleBar };

struct Scene {
    QString id;
    QString title;
    SceneKind kind = SceneKind::windowGroup;
    // An empty size leaves the window to its content's own size hint. Both
    // give way to the free area of a screen too small for them.
    QSize defaultSize;
    QSize minimumSize;
    SceneStyle style = SceneStyle::standard;
    // Builds the window's content for the value (nothing for a window opened
    // without one); the registry makes it a top-level window.
    std::function<QWidget *(const std::optional<WindowValue> &)> content;
};

// The scenes of the application, declared once, and their open windows. A
// window group opened with a value whose identity equals an open window's
// brings that window to the front; otherwise a window is made. Windows are
// tracked until they close. Secondary windows are not restored after a
// relaunch.
class SceneRegistry final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SceneRegistry() override;

    void declare(Scene scene);
    const Scene *scene(const QString &id) const;

    // The window now showing the value, made or raised and activated; none
    // when the scene is unknown or its content declines the value.
    QWidget *open(const QString &sceneId, const std::optional<WindowValue> &value = std::nullopt);
    std::vector<QWidget *> windows(const QString &sceneId) const;
    // The group window holding `content` presents `value` from now on, as
    // a document window does once it renamed its file: opening `value`
    // brings it forward, and its former value makes a window of its own.
    void follow(const QWidget &content, const WindowValue &value);

private:
    struct OpenWindow {
        QString scene;
        std::optional<QString> identity;
        QPointer<QWidget> window;
    };

    QWidget *find(const Scene &scene, const std::optional<WindowValue> &value) const;
    QWidget *make(const Scene &scene, const std::optional<WindowValue> &value);
    void forget(QObject *window);

    std::map<QString, Scene> m_scenes;
    std::vector<OpenWindow> m_open;
};

} // namespace quorl
