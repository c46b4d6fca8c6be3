#pragma once

#include <QAccessible>
#include <QPointer>

#include <algorithm>
#include <vector>

// Qt tells assistive technology nothing while its platform's accessibility
// is not active, and only a screen reader on the desktop makes it so; the
// offscreen platform keeps Qt's own, which Qt's own tests make active
// through its platform interface. Its two members are declared here as Qt
// exports them (the offscreen platform leaves the accessibility as Qt's).
class QPlatformAccessibility {
public:
    void setActive(bool active);
};
class QPlatformIntegration {
public:
    QPlatformAccessibility *accessibility() const;
};
class QGuiApplicationPrivate {
public:
    static QPlatformIntegration *platform_integration;
};

namespace quorl::testing {

// What assistive technology is told while one lives: Qt hands every event
// to the handler installed here in place of the desktop's bridge, and tells
// none while no assistive technology is active, so it is made active. One
// at a time.
class AssistiveEvents {
public:
    struct Told {
        QPointer<QObject> object;
        QAccessible::Event type;
        // The parts of the state a state change says changed.
        QAccessible::State changed;
        // The object's state as the bridge reads it when told.
        QAccessible::State state;
    };

    AssistiveEvents() : m_wasActive(QAccessible::isActive())
    {
        current() = this;
        m_previous = QAccessible::installUpdateHandler(&AssistiveEvents::take);
        setActive(true);
    }
    ~AssistiveEvents()
    {
        QAccessible::installUpdateHandler(m_previous);
        setActive(m_wasActive);
        current() = nullptr;
    }
    AssistiveEvents(const AssistiveEvents &) = delete;
    AssistiveEvents &operator=(const AssistiveEvents &) = delete;

    const std::vector<Told> &told() const { return m_told; }
    void clear() { m_told.clear(); }

    // How many events of `type` were told of `object`.
    int count(const QObject *object, QAccessible::Event type) const
    {
        return int(std::count_if(m_told.begin(), m_told.end(),
                                 [&](const Told &told) { return told.object == object && told.type == type; }));
    }

private:
    static void setActive(bool active)
    {
        if (QPlatformIntegration *platform = QGuiApplicationPrivate::platform_integration)
            if (QPlatformAccessibility *accessibility = platform->accessibility())
                accessibility->setActive(active);
    }

    static AssistiveEvents *&current()
    {
        static AssistiveEvents *events = nullptr;
        return events;
    }

    static void take(QAccessibleEvent *event)
    {
        AssistiveEvents *events = current();
        if (!events)
            return;
        Told told{event->object(), event->type(), {}, {}};
        if (event->type() == QAccessible::StateChanged)
            told.changed = static_cast<QAccessibleStateChangeEvent *>(event)->changedStates();
        if (QAccessibleInterface *read = event->accessibleInterface())
            told.state = read->state();
        events->m_told.push_back(told);
    }

    bool m_wasActive;
    QAccessible::UpdateHandler m_previous = nullptr;
    std::vector<Told> m_told;
};

} // namespace quorl::testing
