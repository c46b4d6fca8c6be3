#include "platform/desktop/desktop_files.h"

#include "platform/desktop/local_file_url.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QUrl>

namespace quorl {

bool SystemDesktopFiles::open(const QUrl &file)
{
    return QDesktopServices::openUrl(file);
}

bool SystemDesktopFiles::reveal(const QUrl &file)
{
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << QStringList{file.toString()} << QString();
    // The file manager answers in its own time; the interface never waits.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface()->isServiceRegistered(call.service()) && bus.send(call))
        return true;
    return QDesktopServices::openUrl(localFileURL(localFilePath(file).parent_path()));
}

} // namespace quorl
