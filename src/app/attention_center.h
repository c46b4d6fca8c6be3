#pragma once

#include "app/attention_item.h"
#include "core/time/clock.h"

#include <QObject>
#include <QPointer>
#include <QUuid>

#include <map>
#include <memory>
#include <vector>

namespace quorl {

class AppModel;
class DesktopNotifications;
class DesktopPresence;

// The application's one view of the conversations that wait for the person:
// it keeps the sorted items for the tray menu, the badge at their number,
// and asks for attention and posts one notification for each new item. A
// clicked notification brings its conversation forward. Main thread only.
class AttentionCenter : public QObject {
    Q_OBJECT

public:
    static constexpr Duration debounce = std::chrono::milliseconds(150);

    // Either platform part may be absent: nothing is then posted or shown
    // there.
    AttentionCenter(Clock &clock, DesktopNotifications *notifications, DesktopPresence *presence);
    ~AttentionCenter() override;

    // The root model; without it refreshes and clicks do nothing.
    QPointer<AppModel> model;

    const std::vector<AttentionItem> &items() const { return m_items; }
    const AttentionAnnouncer &announcer() const { return m_announcer; }

    // Follows exactly the given runtimes. Each is watched for changes of its
    // approvals, its need of attention, its turn and its Claude activity; a
    // burst of changes in one conversation refreshes once, 150 ms after its
    // last change. A newly followed runtime counts as changed.
    void observe(const RuntimeList &runtimes);
    void refresh();
    // A click on a notification, with the conversation text it was posted
    // with.
    void notificationClicked(const std::string &conversation);

Q_SIGNALS:
    void itemsChanged();

private:
    struct Subscription;

    void changed(Subscription &subscription);
    void notify(const AttentionItem &item);

    Clock &m_clock;
    DesktopNotifications *m_notifications;
    DesktopPresence *m_presence;
    std::vector<AttentionItem> m_items;
    AttentionAnnouncer m_announcer;
    std::map<QUuid, std::unique_ptr<Subscription>> m_subscriptions;
};

} // namespace quorl
