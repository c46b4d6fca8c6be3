#pragma once

#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace quorl {

// Notifications by name on the main thread. Observers run synchronously
// within post(), in the order they subscribed; one that subscribes during a
// posting first hears the next one, and one that unsubscribes during a
// posting is not called again.
class NotificationHub : public QObject {
    Q_OBJECT

public:
    // `sender` is the object the notification is about, or null when it no
    // longer exists.
    using Observer = std::function<void(QObject *sender)>;
    // For notifications about a file or folder: whatever noticed the change
    // may be gone by the time the notification is posted, so the object is
    // the path itself, which observers compare with their own.
    using PathObserver = std::function<void(const std::filesystem::path &object)>;

    // Ends the subscription when destroyed. Move-only; it may outlive the hub.
    class Subscription {
    public:
        Subscription() = default;
        Subscription(Subscription &&other) noexcept;
        Subscription &operator=(Subscription &&other) noexcept;
        Subscription(const Subscription &) = delete;
        Subscription &operator=(const Subscription &) = delete;
        ~Subscription();

        void cancel();

    private:
        friend class NotificationHub;
        struct Key {
            std::string name;
            std::uint64_t id = 0;
        };
        Subscription(std::weak_ptr<void> observers, Key key);

        std::weak_ptr<void> m_observers;
        Key m_key;
    };

    explicit NotificationHub(QObject *parent = nullptr);
    ~NotificationHub() override;

    [[nodiscard]] Subscription subscribe(std::string name, Observer observer);
    [[nodiscard]] Subscription subscribeToPath(std::string name, PathObserver observer);
    // Main thread only. A name is posted in one form: observers of the other
    // form are not called.
    void post(std::string_view name, QObject *sender);
    void postPath(std::string_view name, const std::filesystem::path &object);

private:
    struct Posting {
        QObject *sender = nullptr;
        const std::filesystem::path *path = nullptr;
    };
    using AnyObserver = std::function<void(const Posting &)>;
    Subscription subscribeAny(std::string name, AnyObserver observer);
    void deliver(std::string_view name, const Posting &posting);

    struct Observers;
    std::shared_ptr<Observers> m_observers;
};

} // namespace quorl
