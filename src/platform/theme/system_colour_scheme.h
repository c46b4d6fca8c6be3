#pragma once

#include "platform/theme/colour_scheme.h"

#include <QObject>

#include <optional>

class QDBusConnection;
class QVariant;

namespace quorl {

// The desktop's own light or dark choice, which the "system" appearance
// follows.
class SystemColourScheme : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual ColourScheme scheme() const = 0;

Q_SIGNALS:
    void changed();
};

// Reads the desktop's choice from the settings portal over D-Bus and follows
// its changes where a portal answers. Until it answers, or where none does,
// the lightness of the platform's own window colour, taken when this is made
// (before the application's palette is set), decides.
class PortalColourScheme final : public SystemColourScheme {
    Q_OBJECT
public:
    // On the session bus, or on the given one.
    explicit PortalColourScheme(QObject *parent = nullptr);
    explicit PortalColourScheme(const QDBusConnection &bus, QObject *parent = nullptr);
    ColourScheme scheme() const override { return m_portal.value_or(m_platform); }

private:
    void take(const QVariant &value);

    ColourScheme m_platform;
    std::optional<ColourScheme> m_portal;
};

} // namespace quorl
