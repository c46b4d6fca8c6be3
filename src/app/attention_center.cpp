#include "app/attention_center.h"

#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "platform/desktop/desktop_notifications.h"

#include <QTimer>

namespace quorl {
namespace {

// The parts of an approval that an item is built from.
struct ApprovalWatch {
    QUuid id;
    std::string title;
    JSONValue detail;
    std::vector<JSONValue> questions;
    std::optional<std::string> heldBy;

    bool operator==(const ApprovalWatch &) const = default;
};

// The four watched values of a runtime, to tell their changes from those of
// the runtime's other fields, which it announces the same way.
struct Watched {
    std::vector<ApprovalWatch> approvals;
    bool needsAttention = false;
    std::optional<std::string> turnID;
    ClaudeActivity claudeActivity;

    bool operator==(const Watched &) const = default;

    static Watched of(const ConversationRuntime &runtime)
    {
        Watched watched;
        for (const Approval &approval : runtime.approvals())
            watched.approvals.push_back(
                {approval.id, approval.title, approval.detail, approval.questions, approval.heldBy});
        watched.needsAttention = runtime.needsAttention();
        watched.turnID = runtime.turnID();
        watched.claudeActivity = runtime.claudeActivity();
        return watched;
    }
};

} // namespace

struct AttentionCenter::Subscription {
    std::weak_ptr<ConversationRuntime> runtime;
    QMetaObject::Connection connection;
    Watched last;
    bool checkQueued = false;
    TimerHandle pending;

    ~Subscription() { QObject::disconnect(connection); }
};

AttentionCenter::AttentionCenter(Clock &clock, DesktopNotifications *notifications, DesktopPresence *presence)
    : m_clock(clock), m_notifications(notifications), m_presence(presence)
{
    if (m_notifications)
        m_notifications->setActivation([self = QPointer<AttentionCenter>(this)](const std::string &conversation) {
            if (self)
                self->notificationClicked(conversation);
        });
}

AttentionCenter::~AttentionCenter()
{
    if (m_notifications)
        m_notifications->setActivation({});
}

void AttentionCenter::observe(const RuntimeList &runtimes)
{
    std::map<QUuid, std::shared_ptr<ConversationRuntime>> given;
    for (const auto &runtime : runtimes)
        given.emplace(runtime->id(), runtime);
    std::erase_if(m_subscriptions, [&](const auto &entry) { return !given.contains(entry.first); });
    for (const auto &[id, runtime] : given) {
        if (m_subscriptions.contains(id))
            continue;
        auto subscription = std::make_unique<Subscription>();
        Subscription *watching = subscription.get();
        watching->runtime = runtime;
        watching->last = Watched::of(*runtime);
        // The runtime announces before its value changes: the comparison
        // waits for the event loop to see the new values.
        watching->connection = connect(runtime.get(), &ObservableModel::willChange, this, [this, watching] {
            if (std::exchange(watching->checkQueued, true))
                return;
            QTimer::singleShot(0, this, [this, watching] {
                // The subscription may have ended meanwhile.
                for (const auto &entry : m_subscriptions)
                    if (entry.second.get() == watching) {
                        watching->checkQueued = false;
                        const auto runtime = watching->runtime.lock();
                        if (!runtime)
                            return;
                        Watched now = Watched::of(*runtime);
                        if (now == watching->last)
                            return;
                        watching->last = std::move(now);
                        changed(*watching);
                        return;
                    }
            });
        });
        changed(*watching);
        m_subscriptions.emplace(id, std::move(subscription));
    }
}

void AttentionCenter::changed(Subscription &subscription)
{
    subscription.pending = m_clock.schedule(debounce, [self = QPointer<AttentionCenter>(this)] {
        if (self)
            self->refresh();
    });
}

void AttentionCenter::refresh()
{
    if (!model)
        return;
    model->refreshActivityHold();
    std::vector<AttentionItem> items = AttentionItem::items(model->shared().conversations());
    if (items != m_items) {
        m_items = std::move(items);
        Q_EMIT itemsChanged();
    }
    // Items that arrive while notifications are off or while the person
    // looks at the application count as announced all the same.
    const std::vector<AttentionItem> fresh = m_announcer.fresh(m_items);
    if (m_presence)
        m_presence->setBadge(m_items.empty() ? std::nullopt : std::optional<int>(int(m_items.size())));
    if (fresh.empty() || !model->settings().notifyWhenNeeded)
        return;
    if (m_presence) {
        if (m_presence->inFront())
            return;
        m_presence->requestAttention();
    }
    for (const AttentionItem &item : fresh)
        notify(item);
}

void AttentionCenter::notify(const AttentionItem &item)
{
    if (!m_notifications)
        return;
    const std::string id = item.id.toString(QUuid::WithoutBraces).toUpper().toStdString();
    DesktopNotification notification;
    notification.conversation = id;
    if (item.kind == AttentionItem::Kind::question) {
        notification.identifier = id + ":q";
        notification.title = item.title + " needs you";
        notification.body = item.detail.value_or("Waiting for your answer");
    } else {
        notification.identifier = id + ":f";
        notification.title = item.title + " finished";
        notification.body = "Waiting for you to read it";
    }
    m_notifications->post(notification);
}

void AttentionCenter::notificationClicked(const std::string &conversation)
{
    const QUuid id = QUuid::fromString(QString::fromStdString(conversation));
    if (id.isNull() || !model)
        return;
    model->focusConversation(id);
}

} // namespace quorl
