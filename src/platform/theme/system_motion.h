#pragma once

#include <QObject>

#include <optional>

class QDBusConnection;
class QVariant;

namespace quorl {

// Whether the person asked the desktop for less motion, which moving
// decorations (the working glow) follow by standing still.
class SystemMotion : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual bool reducedMotion() const = 0;

Q_SIGNALS:
    void changed();
};

// Reads the desktop's "enable-animations" setting through the settings
// portal and follows its changes. Where no portal answers, or until one
// does, motion is not reduced.
class PortalMotion final : public SystemMotion {
    Q_OBJECT
public:
    // On the session bus, or on the given one.
    explicit PortalMotion(QObject *parent = nullptr);
    explicit PortalMotion(const QDBusConnection &bus, QObject *parent = nullptr);
    bool reducedMotion() const override { return m_reduced; }

    // Whether a portal answer asks for reduced motion; none when the answer
    // is not a flag.
    static std::optional<bool> reducedMotion(const QVariant &enableAnimations);

private:
    void take(const QVariant &value);

    bool m_reduced = false;
};

} // namespace quorl
