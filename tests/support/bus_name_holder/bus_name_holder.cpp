// Takes a name on a D-Bus bus and keeps it: `bus_name_holder <address>
// <name>` prints "held" once the name is its own. A test that stops it
// (SIGSTOP) has a service that owns its name and never answers, as a
// keyring hung on its prompt does.
#include <QCoreApplication>
#include <QDBusConnection>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 3)
        return 2;
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromLocal8Bit(argv[1]), QStringLiteral("holder"));
    if (!bus.isConnected() || !bus.registerService(QString::fromLocal8Bit(argv[2])))
        return 1;
    std::puts("held");
    std::fflush(stdout);
    return application.exec();
}
