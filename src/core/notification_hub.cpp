#include "core/notification_hub.h"

#include <vector>

namespace quorl {

struct NotificationHub::Observers {
    std::map<std::string, std::map<std::uint64_t, AnyObserver>, std::less<>> byName;
    std::uint64_t nextID = 1;

    void remove(const Subscription::Key &key)
    {
        const auto named = byName.find(key.name);
        if (named == byName.end())
            return;
        named->second.erase(key.id);
        if (named->second.empty())
            byName.erase(named);
    }
};

NotificationHub::Subscription::Subscription(std::weak_ptr<void> observers, Key key)
    : m_observers(std::move(observers)), m_key(std::move(key))
{
}

NotificationHub::Subscription::Subscription(Subscription &&other) noexcept
    : m_observers(std::exchange(other.m_observers, {})), m_key(std::move(other.m_key))
{
}

NotificationHub::Subscription &NotificationHub::Subscription::operator=(Subscription &&other) noexcept
{
    if (this != &other) {
        cancel();
        m_observers = std::exchange(other.m_observers, {});
        m_key = std::move(other.m_key);
    }
    return *this;
}

NotificationHub::Subscription::~Subscription()
{
    cancel();
}

void NotificationHub::Subscription::cancel()
{
    if (const auto observers = std::exchange(m_observers, {}).lock())
        static_cast<Observers *>(observers.get())->remove(m_key);
}

NotificationHub::NotificationHub(QObject *parent) : QObject(parent), m_observers(std::make_shared<Observers>()) {}

NotificationHub::~NotificationHub() = default;

NotificationHub::Subscription NotificationHub::subscribe(std::string name, Observer observer)
{
    return subscribeAny(std::move(name), [observer = std::move(observer)](const Posting &posting) {
        if (!posting.path)
            observer(posting.sender);
    });
}

NotificationHub::Subscription NotificationHub::subscribeToPath(std::string name, PathObserver observer)
{
    return subscribeAny(std::move(name), [observer = std::move(observer)](const Posting &posting) {
        if (posting.path)
            observer(*posting.path);
    });
}

NotificationHub::Subscription NotificationHub::subscribeAny(std::string name, AnyObserver observer)
{
    const std::uint64_t id = m_observers->nextID++;
    m_observers->byName[name].emplace(id, std::move(observer));
    return Subscription(m_observers, Subscription::Key{std::move(name), id});
}

void NotificationHub::post(std::string_view name, QObject *sender)
{
    deliver(name, Posting{sender, nullptr});
}

void NotificationHub::postPath(std::string_view name, const std::filesystem::path &object)
{
    // A copy, so that an observer may change whatever the caller's path lives in.
    const std::filesystem::path copy = object;
    deliver(name, Posting{nullptr, &copy});
}

void NotificationHub::deliver(std::string_view name, const Posting &posting)
{
    // Held here so that an observer may even destroy the hub.
    const std::shared_ptr<Observers> observers = m_observers;
    const auto named = observers->byName.find(name);
    if (named == observers->byName.end())
        return;
    std::vector<std::uint64_t> ids;
    for (const auto &[id, observer] : named->second)
        ids.push_back(id);
    // Observers may subscribe or unsubscribe while they run, so each one is
    // looked up again just before it is called.
    const std::string key(name);
    for (const std::uint64_t id : ids) {
        const auto current = observers->byName.find(key);
        if (current == observers->byName.end())
            return;
        const auto found = current->second.find(id);
        if (found == current->second.end())
            continue;
        const AnyObserver observer = found->second;
        observer(posting);
    }
}

} // namespace quorl
