#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

class QDBusConnection;
class QDBusMessage;

namespace quorl {

// One setting of the desktop's settings portal: asked for once without
// waiting, so a slow or absent portal never holds anything up, and followed
// through the portal's change signal. Each value arrives unwrapped from the
// D-Bus variants around it. Where no portal answers nothing ever arrives.
class PortalSetting final : public QObject {
    Q_OBJECT
public:
    PortalSetting(const QDBusConnection &bus, QString nameSpace, QString key, QObject *parent);

    // The setting's value inside the variants that Read and the change
    // signal wrap it in.
    static QVariant unwrapped(const QVariant &value);

Q_SIGNALS:
    void answered(const QVariant &value);

private Q_SLOTS:
    // Receives the change signal whole, so no slot signature has to match
    // its D-Bus arguments.
    void settingChanged(const QDBusMessage &message);

private:
    void take(const QVariant &value);

    QString m_nameSpace;
    QString m_key;
    bool m_answered = false;
};

} // namespace quorl
