#include "platform/views/scene_registry.h"

#include "platform/views/window_fit.h"

#include <QWidget>
#include <QtDebug>

#include <algorithm>

namespace quorl {

SceneRegistry::~SceneRegistry()
{
    // The windows outlive no registry: closing them here keeps their
    // destruction from calling back into a registry that is gone.
    for (const OpenWindow &open : m_open) {
        if (open.window) {
            open.window->disconnect(this);
            delete open.window;
        }
    }
}

void SceneRegistry::declare(Scene scene)
{
    const QString id = scene.id;
    m_scenes.insert_or_assign(id, std::move(scene));
}

const Scene *SceneRegistry::scene(const QString &id) const
{
    const auto found = m_scenes.find(id);
    return found == m_scenes.end() ? nullptr : &found->second;
}

QWidget *SceneRegistry::open(const QString &sceneId, const std::optional<WindowValue> &value)
{
    const Scene *scene = this->scene(sceneId);
    if (!scene) {
        qWarning("No scene is declared with the id “%s”.", qUtf8Printable(sceneId));
        return nullptr;
    }
    QWidget *window = find(*scene, value);
    if (window) {
        window->show();
        window->raise();
    } else {
        // A new window is shown in front already.
        window = make(*scene, value);
        if (!window)
            return nullptr;
        // The application's window fitting sizes it to the screen as it
        // is shown.
        window->show();
    }
    window->activateWindow();
    return window;
}

std::vector<QWidget *> SceneRegistry::windows(const QString &sceneId) const
{
    std::vector<QWidget *> windows;
    for (const OpenWindow &open : m_open) {
        if (open.scene == sceneId && open.window)
            windows.push_back(open.window);
    }
    return windows;
}

void SceneRegistry::follow(const QWidget &content, const WindowValue &value)
{
    const QWidget *window = content.window();
    for (OpenWindow &open : m_open) {
        if (open.window == window && open.identity)
            open.identity = value.identity;
    }
}

QWidget *SceneRegistry::find(const Scene &scene, const std::optional<WindowValue> &value) const
{
    // A group opened without a value always makes a new window.
    if (scene.kind == SceneKind::windowGroup && !value)
        return nullptr;
    for (const OpenWindow &open : m_open) {
        if (open.scene != scene.id || !open.window)
            continue;
        if (scene.kind == SceneKind::singleWindow || open.identity == value->identity)
            return open.window;
    }
    return nullptr;
}

QWidget *SceneRegistry::make(const Scene &scene, const std::optional<WindowValue> &value)
{
    // A scene whose content declines the value opens nothing: an empty
    // window would only have to be closed again.
    QWidget *window = nullptr;
    if (scene.content) {
        window = scene.content(value);
        if (!window)
            return nullptr;
    } else {
        window = new QWidget;
    }
    window->setParent(nullptr, Qt::Window);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(scene.title);
    if (!scene.minimumSize.isEmpty())
        setLeastWindowSize(*window, scene.minimumSize);
    if (!scene.defaultSize.isEmpty())
        window->resize(scene.defaultSize);
    std::optional<QString> identity;
    if (scene.kind == SceneKind::windowGroup && value)
        identity = value->identity;
    m_open.push_back({scene.id, identity, window});
    connect(window, &QObject::destroyed, this, &SceneRegistry::forget);
    return window;
}

void SceneRegistry::forget(QObject *window)
{
    std::erase_if(m_open, [window](const OpenWindow &open) { return !open.window || open.window == window; });
}

} // namespace quorl
