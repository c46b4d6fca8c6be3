#include "platform/desktop/file_reveal.h"

#include "platform/desktop/desktop_opening.h"
#include "platform/desktop/local_file_url.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QUuid>

namespace quorl {

DesktopFileReveal::DesktopFileReveal(Tell tell, QString busAddress)
    : m_tell(std::move(tell)), m_busAddress(std::move(busAddress)),
      m_connection(QStringLiteral("quorl-reveal-%1").arg(QUuid::createUuid().toString(QUuid::WithoutBraces)))
{
}

DesktopFileReveal::~DesktopFileReveal()
{
    // Before the bus closes, which could answer them as it goes.
    const QObjectList waiting = m_waiting.children();
    qDeleteAll(waiting);
    if (!m_busAddress.isEmpty())
        QDBusConnection::disconnectFromBus(m_connection);
}

void DesktopFileReveal::reveal(const QUrl &file)
{
    QDBusConnection bus = m_busAddress.isEmpty() ? QDBusConnection::sessionBus()
                                                 : QDBusConnection::connectToBus(m_busAddress, m_connection);
    if (!bus.isConnected()) {
        openFolder(file);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{file.toString()} << QUuid::createUuid().toString(QUuid::WithoutBraces);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), &m_waiting);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [this, file](QDBusPendingCallWatcher *finished) {
        // No file manager answers on the bus: the folder is the next best.
        if (QDBusPendingReply<>(*finished).isError())
            openFolder(file);
        finished->deleteLater();
    });
}

void DesktopFileReveal::openFolder(const QUrl &file)
{
    const std::filesystem::path folder = localFilePath(file).parent_path();
    // Told only while the reveal lives, through its own object.
    openOnDesktop(localFileURL(folder), m_waiting, [tell = m_tell, folder](const std::string &cause) {
        if (tell)
            tell(folder.string() + " could not be opened in the file manager: " + cause + ".");
    });
}

} // namespace quorl
