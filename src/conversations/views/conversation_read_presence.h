#pragma once

#include <QPointer>
#include <QTimer>
#include <QUuid>
#include <QWidget>

#include <functional>

namespace quorl {

class ConversationRuntime;

// An invisible widget in the background of a conversation view that tells
// its conversation, under an identity of its own, whether the person reads
// it: the application is active and the widget's window is the active,
// unminimised window. Several views of one conversation are several
// surfaces; the conversation counts as read while any of them reads it.
// It never takes a click.
class ConversationReadPresence : public QWidget {
    Q_OBJECT

public:
    explicit ConversationReadPresence(QWidget *parent = nullptr);
    ~ConversationReadPresence() override;

    const QUuid &surface() const { return m_surface; }

    // Attaches to a runtime, held weakly; binding the runtime already held
    // changes nothing.
    void bind(ConversationRuntime *runtime);
    // Detaches completely: no later notification or pending refresh
    // reaches the runtime.
    void unbind();

    // Whether the application is active; the platform's answer unless a
    // test puts its own.
    void setApplicationIsActive(std::function<bool()> applicationIsActive);

    bool isBeingRead() const;
    bool refreshPending() const { return m_refresh.isActive(); }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scheduleRefresh();
    void refreshPresence();
    void forget();
    void observeWindow();
    void stopObserving();

    const QUuid m_surface = QUuid::createUuid();
    QPointer<ConversationRuntime> m_runtime;
    QTimer m_refresh;
    std::function<bool()> m_applicationIsActive;
    QPointer<QWidget> m_window;
    QMetaObject::Connection m_applicationState;
    bool m_bound = false;
};

} // namespace quorl
