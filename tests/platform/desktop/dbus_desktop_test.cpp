#include "platform/desktop/dbus_desktop_notifications.h"
#include "platform/desktop/dbus_desktop_presence.h"
#include "platform/desktop/file_reveal.h"
#include "platform/desktop/local_file_url.h"
#include "support/fake_xdg_open.h"
#include "support/wait_until.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QProcess>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace quorl {

// A notification server that numbers what it is sent and keeps each call.
class FakeNotificationServer final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Call {
        uint replacesID;
        QString summary;
        QString body;
        QStringList actions;
        QVariantMap hints;
    };

    std::vector<Call> calls;
    uint next = 41;
    QStringList capabilities{QStringLiteral("actions"), QStringLiteral("body")};

public Q_SLOTS:
    QStringList GetCapabilities() { return capabilities; }
    uint Notify(const QString &, uint replacesID, const QString &, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &hints, int)
    {
        calls.push_back({replacesID, summary, body, actions, hints});
        return replacesID != 0 ? replacesID : ++next;
    }
};

// Receives the launcher entry's updates.
class LauncherListener final : public QObject {
    Q_OBJECT

public:
    std::vector<std::pair<QString, QVariantMap>> updates;

public Q_SLOTS:
    void update(const QString &application, const QVariantMap &properties)
    {
        updates.emplace_back(application, properties);
    }
};

// A file manager that keeps the items it was asked to show; one that is
// slow holds its answers until told.
class FakeFileManager final : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    std::vector<QString> shown;
    bool answersAtOnce = true;
    std::vector<std::pair<QDBusConnection, QDBusMessage>> held;

    void answerHeldWithAnError()
    {
        for (auto &[bus, call] : held)
            bus.send(call.createErrorReply(QDBusError::Failed, QStringLiteral("No window to show it in.")));
        held.clear();
    }

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &)
    {
        shown.insert(shown.end(), uris.begin(), uris.end());
        if (answersAtOnce)
            return;
        setDelayedReply(true);
        held.emplace_back(connection(), message());
    }
};

// What the desktop is asked to open with file URLs while it lives.
namespace {

namespace fs = std::filesystem;
using testing::waitUntil;

// A folder and a file named in Latin-1, a name with the characters a URL
// gives a meaning of their own, and a plain one.
const std::vector<fs::path> revealedFiles{"/tmp/caf\xe9/caf\xe9.txt", "/tmp/caf\xe9/a b#c%25?.txt",
                                          "/tmp/shop/README.md"};

// A session bus of the test's own, gone when the test ends.
class PrivateBus : public ::testing::Test {
protected:
    QProcess daemon;
    QString address;
    // What the reveals said of folders that nothing opened.
    std::vector<std::string> told;

    DesktopFileReveal::Tell noteTold()
    {
        return [this](const std::string &sentence) { told.push_back(sentence); };
    }
    const QString serverConnection = QStringLiteral("fake-notification-server");

    void SetUp() override
    {
        daemon.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!daemon.waitForStarted(5000) || !waitUntil([&] { return daemon.canReadLine(); }, std::chrono::seconds(5)))
            GTEST_SKIP() << "No private session bus could be started (dbus-daemon: "
                         << daemon.errorString().toStdString() << "), so the desktop services are not tested.";
        address = QString::fromUtf8(daemon.readLine()).trimmed();
        ASSERT_TRUE(QDBusConnection::connectToBus(address, serverConnection).isConnected());
    }

    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(serverConnection);
        if (daemon.state() != QProcess::NotRunning) {
            daemon.terminate();
            daemon.waitForFinished(5000);
        }
    }

    QDBusConnection server() const { return QDBusConnection(serverConnection); }

    void registerServer(FakeNotificationServer &fake) const
    {
        QDBusConnection bus = server();
        ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                       QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
    }

    void invoke(uint id, const QString &action) const
    {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"),
                                                         QStringLiteral("org.freedesktop.Notifications"),
                                                         QStringLiteral("ActionInvoked"));
        signal << id << action;
        server().send(signal);
    }
};

TEST_F(PrivateBus, ReplacesANotificationOfTheSameIdentifierAndFocusesOnClick)
{
    FakeNotificationServer fake;
    DBusDesktopNotifications notifications(address);
    std::vector<std::string> clicked;
    notifications.setActivation([&](const std::string &conversation) { clicked.push_back(conversation); });

    registerServer(fake);

    notifications.post({"A:q", "Fix needs you", "Which branch?", "A"});
    // Posted before the server numbered the first: it still replaces it.
    notifications.post({"A:q", "Fix needs you", "Allow: ls", "A"});
    notifications.post({"B:f", "Docs finished", "Waiting for you to read it", "B"});
    ASSERT_TRUE(waitUntil([&] { return fake.calls.size() == 3; }));

    EXPECT_EQ(fake.calls[0].replacesID, 0u);
    EXPECT_EQ(fake.calls[0].summary, QStringLiteral("Fix needs you"));
    EXPECT_EQ(fake.calls[0].body, QStringLiteral("Which branch?"));
    EXPECT_EQ(fake.calls[0].actions.value(0), QStringLiteral("default"));
    EXPECT_EQ(fake.calls[0].hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("quorl"));
    EXPECT_EQ(fake.calls[1].replacesID, 0u);
    EXPECT_EQ(fake.calls[1].summary, QStringLiteral("Docs finished"));
    EXPECT_EQ(fake.calls[2].replacesID, 42u);
    EXPECT_EQ(fake.calls[2].body, QStringLiteral("Allow: ls"));

    notifications.post({"B:f", "Docs finished", "Waiting for you to read it", "B"});
    ASSERT_TRUE(waitUntil([&] { return fake.calls.size() == 4; }));
    EXPECT_EQ(fake.calls[3].replacesID, 43u);

    // Clicks on an unknown number or with another action do nothing.
    invoke(99, QStringLiteral("default"));
    invoke(43, QStringLiteral("dismiss"));
    invoke(43, QStringLiteral("default"));
    ASSERT_TRUE(waitUntil([&] { return !clicked.empty(); }));
    invoke(42, QStringLiteral("default"));
    ASSERT_TRUE(waitUntil([&] { return clicked.size() == 2; }));
    EXPECT_EQ(clicked, (std::vector<std::string>{"B", "A"}));
}

TEST_F(PrivateBus, ABodyIsSentAsWrittenWhereTheServerReadsItAsMarkup)
{
    // An agent's question, the body of its notification.
    const std::string written = "<b>Card</b> & <a href=\"file:///\">x</a> <img src=\"file:///etc/passwd\">";
    struct Case {
        const char *name;
        QStringList capabilities;
        QString body;
    };
    const Case cases[] = {
        {"plain text", {QStringLiteral("actions"), QStringLiteral("body")}, QString::fromStdString(written)},
        {"markup", {QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")},
         QStringLiteral("&lt;b&gt;Card&lt;/b&gt; &amp; &lt;a href=&quot;file:///&quot;&gt;x&lt;/a&gt; "
                        "&lt;img src=&quot;file:///etc/passwd&quot;&gt;")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeNotificationServer fake;
        fake.capabilities = c.capabilities;
        DBusDesktopNotifications notifications(address);
        registerServer(fake);
        notifications.post({"A:q", "<b>Fix</b> needs you", written, "A"});
        ASSERT_TRUE(waitUntil([&] { return fake.calls.size() == 1; }));
        EXPECT_EQ(fake.calls[0].body, c.body);
        EXPECT_EQ(fake.calls[0].summary, QStringLiteral("<b>Fix</b> needs you")) << "a summary is never markup";
        server().unregisterService(QStringLiteral("org.freedesktop.Notifications"));
        server().unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
    }
}

TEST_F(PrivateBus, SendsTheLauncherCountAndRemovesItAtNone)
{
    LauncherListener listener;
    ASSERT_TRUE(server().connect(QString(), QString(), QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                 QStringLiteral("Update"), &listener, SLOT(update(QString, QVariantMap))));
    DBusDesktopPresence presence(QStringLiteral("quorl.desktop"), address);
    presence.setBadge(3);
    presence.setBadge(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return listener.updates.size() == 2; }));
    EXPECT_EQ(listener.updates[0].first, QStringLiteral("application://quorl.desktop"));
    EXPECT_EQ(listener.updates[0].second.value(QStringLiteral("count")).toLongLong(), 3);
    EXPECT_TRUE(listener.updates[0].second.value(QStringLiteral("count-visible")).toBool());
    EXPECT_FALSE(listener.updates[1].second.value(QStringLiteral("count-visible")).toBool());
}

TEST_F(PrivateBus, AFileManagerIsAskedToShowAFileByTheBytesOfItsName)
{
    testing::FakeXdgOpen desktop;
    desktop.exitWith(0);
    FakeFileManager manager;
    QDBusConnection bus = server();
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                   QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    DesktopFileReveal reveal(noteTold(), address);
    for (const fs::path &file : revealedFiles)
        reveal.reveal(localFileURL(file));
    ASSERT_TRUE(waitUntil([&] { return manager.shown.size() == revealedFiles.size(); }));
    for (std::size_t index = 0; index < revealedFiles.size(); ++index) {
        const QUrl shown(manager.shown[index], QUrl::StrictMode);
        EXPECT_TRUE(shown.isLocalFile()) << manager.shown[index].toStdString();
        EXPECT_EQ(localFilePath(shown), revealedFiles[index]);
    }
    EXPECT_TRUE(desktop.opened().empty());
}

// A view that goes while the file manager is slow to answer takes its call
// with it: nothing waits on the closed bus for an answer that cannot come
// (LeakSanitizer names the call kept for ever), and no folder opens late.
TEST_F(PrivateBus, ARevealThatGoesBeforeTheFileManagerAnswersLeavesNoCallWaiting)
{
    testing::FakeXdgOpen desktop;
    desktop.exitWith(0);
    FakeFileManager manager;
    manager.answersAtOnce = false;
    QDBusConnection bus = server();
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                   QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
    {
        DesktopFileReveal reveal(noteTold(), address);
        reveal.reveal(localFileURL(revealedFiles.back()));
        ASSERT_TRUE(waitUntil([&] { return manager.shown.size() == 1; }));
    }
    manager.answerHeldWithAnError();
    testing::runPostedEvents();
    EXPECT_TRUE(desktop.opened().empty());
}

TEST_F(PrivateBus, WithoutAFileManagerTheFolderThatHoldsTheFileOpensByItsBytes)
{
    testing::FakeXdgOpen desktop;
    desktop.exitWith(0);
    DesktopFileReveal reveal(noteTold(), address);
    for (const fs::path &file : revealedFiles)
        reveal.reveal(localFileURL(file));
    ASSERT_TRUE(waitUntil([&] { return desktop.opened().size() == revealedFiles.size(); }));
    std::multiset<fs::path> opened;
    for (const std::string &argument : desktop.opened()) {
        const QUrl folder(QString::fromStdString(argument), QUrl::StrictMode);
        EXPECT_TRUE(folder.isLocalFile()) << argument;
        opened.insert(localFilePath(folder));
    }
    std::multiset<fs::path> holding;
    for (const fs::path &file : revealedFiles)
        holding.insert(file.parent_path());
    EXPECT_EQ(opened, holding);
    testing::runPostedEvents();
    EXPECT_TRUE(told.empty());
}

// Nothing on a bare desktop opens folders: the reveal says which folder
// could not be opened and why, as the views that reveal report nothing.
TEST_F(PrivateBus, AFolderThatNothingOpensIsToldWithItsCause)
{
    testing::FakeXdgOpen desktop;
    desktop.exitWith(3);
    DesktopFileReveal reveal(noteTold(), address);
    reveal.reveal(localFileURL("/tmp/shop/README.md"));
    ASSERT_TRUE(waitUntil([&] { return !told.empty(); }));
    EXPECT_EQ(told, std::vector<std::string>{
                        "/tmp/shop could not be opened in the file manager: nothing on this computer is set up to open it."});
}

} // namespace
} // namespace quorl

#include "dbus_desktop_test.moc"
