#pragma once

#include "platform/desktop/bus_name.h"
#include "platform/desktop/desktop_notifications.h"

#include <QObject>
#include <QPointer>
#include <QString>

class QWindow;

namespace quorl {

// The badge as the launcher-entry signal for the application's desktop
// entry (docks and panels that show counts read it); attention and
// activation through the application's windows.
class DBusDesktopPresence final : public QObject, public DesktopPresence {
    Q_OBJECT

public:
    // An empty address means the session bus.
    explicit DBusDesktopPresence(QString desktopEntry = QStringLiteral("quorl.desktop"),
                                 const QString &busAddress = {}, QObject *parent = nullptr);
    ~DBusDesktopPresence() override;

    void setBadge(std::optional<int> count) override;
    bool inFront() const override;
    void requestAttention() override;
    void activate() override;

private:
    QString m_desktopEntry;
    BusName m_bus;
    // The window that last had the focus: what coming forward brings back.
    QPointer<QWindow> m_lastFocus;
};

} // namespace quorl
