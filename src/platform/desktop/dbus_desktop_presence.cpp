#include "platform/desktop/dbus_desktop_presence.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QVariantMap>
#include <QWindow>

namespace quorl {
namespace {

// None in the headless program, which runs a core application only.
QGuiApplication *guiApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance());
}

} // namespace

DBusDesktopPresence::DBusDesktopPresence(QString desktopEntry, const QString &busAddress, QObject *parent)
    : QObject(parent), m_desktopEntry(std::move(desktopEntry)),
      m_bus(BusName::connect(busAddress, QStringLiteral("presence")))
{
    // The headless program has no windows to follow.
    QGuiApplication *application = guiApplication();
    if (!application)
        return;
    m_lastFocus = QGuiApplication::focusWindow();
    connect(application, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
        if (window)
            m_lastFocus = window;
    });
}

DBusDesktopPresence::~DBusDesktopPresence()
{
    m_bus.release();
}

void DBusDesktopPresence::setBadge(std::optional<int> count)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/com/canonical/unity/launcherentry/quorl"),
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    const QVariantMap properties{{QStringLiteral("count"), qint64(count.value_or(0))},
                                 {QStringLiteral("count-visible"), count.has_value()}};
    signal << QStringLiteral("application://") + m_desktopEntry << properties;
    QDBusConnection(m_bus.name).send(signal);
}

bool DBusDesktopPresence::inFront() const
{
    return guiApplication() && QGuiApplication::applicationState() == Qt::ApplicationActive
           && QGuiApplication::focusWindow();
}

void DBusDesktopPresence::requestAttention()
{
    if (!guiApplication())
        return;
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (window->isVisible())
            window->alert(0);
}

void DBusDesktopPresence::activate()
{
    if (!guiApplication())
        return;
    QWindow *window = QGuiApplication::focusWindow();
    if (!window)
        window = m_lastFocus;
    if (!window || !window->isVisible())
        return;
    window->raise();
    window->requestActivate();
}

} // namespace quorl
