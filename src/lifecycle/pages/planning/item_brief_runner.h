#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>

namespace quorl {

// The one road by which an item's brief changes the record: one action at
// a time for the whole brief, which is disabled while it runs. A failure's
// sentence stays as the brief's issue until the next action succeeds, and
// the continuation runs only after a success. Main thread only.
class ItemBriefRunner final : public QObject {
    Q_OBJECT
public:
    using Work = std::function<QCoro::Task<void>()>;

    explicit ItemBriefRunner(QObject *parent = nullptr);

    bool sending() const { return m_sending; }
    const std::optional<std::string> &issue() const { return m_issue; }

    // Ignored while another action runs: nothing is queued.
    void act(Work work, std::function<void()> then = {});

Q_SIGNALS:
    void changed();

private:
    static QCoro::Task<void> run(QPointer<ItemBriefRunner> self, Work work, std::function<void()> then);

    bool m_sending = false;
    std::optional<std::string> m_issue;
};

} // namespace quorl
