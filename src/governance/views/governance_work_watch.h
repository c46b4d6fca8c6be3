#pragma once

#include <QObject>

#include <functional>
#include <memory>

namespace quorl {

class ConversationRuntime;

// Tells a document window whether its authoring conversation's agent is
// busy: once with the state it finds, then on every change of it, without
// polling. The window locks the document's edit buffer by it.
class GovernanceWorkWatch final : public QObject {
    Q_OBJECT
public:
    GovernanceWorkWatch(std::shared_ptr<ConversationRuntime> runtime, std::function<void(bool)> working,
                        QObject *parent = nullptr);

    const std::shared_ptr<ConversationRuntime> &runtime() const { return m_runtime; }
    // Tells the state found now; what it sets off may reach back to the
    // watch's owner, which therefore holds the watch first.
    void start();

private:
    void check();

    std::shared_ptr<ConversationRuntime> m_runtime;
    std::function<void(bool)> m_working;
    bool m_busy = false;
};

} // namespace quorl
