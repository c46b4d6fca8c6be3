#include "conversations/views/conversation_read_presence.h"

#include "app/conversations/conversation_runtime.h"

#include <QEvent>
#include <QGuiApplication>

namespace quorl {

ConversationReadPresence::ConversationReadPresence(QWidget *parent)
    : QWidget(parent), m_applicationIsActive([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; })
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    m_refresh.setSingleShot(true);
    m_refresh.setInterval(0);
    connect(&m_refresh, &QTimer::timeout, this, [this] { refreshPresence(); });
    observeWindow();
}

ConversationReadPresence::~ConversationReadPresence()
{
    unbind();
}

void ConversationReadPresence::setApplicationIsActive(std::function<bool()> applicationIsActive)
{
    m_applicationIsActive = std::move(applicationIsActive);
}

void ConversationReadPresence::bind(ConversationRuntime *runtime)
{
    if (m_bound && m_runtime == runtime)
        return;
    // The surface leaves the first conversation before it can count for
    // the second.
    forget();
    m_runtime = runtime;
    m_bound = true;
    observeWindow();
    scheduleRefresh();
}

void ConversationReadPresence::unbind()
{
    m_refresh.stop();
    stopObserving();
    forget();
    m_runtime = nullptr;
    m_bound = false;
}

bool ConversationReadPresence::isBeingRead() const
{
    if (!m_applicationIsActive || !m_applicationIsActive())
        return false;
    const QWidget *top = window();
    if (top == this || !top)
        return false;
    return top->isActiveWindow() && !top->isMinimized();
}

void ConversationReadPresence::scheduleRefresh()
{
    m_refresh.start();
}

void ConversationReadPresence::refreshPresence()
{
    if (m_runtime)
        m_runtime->setReading(isBeingRead(), m_surface);
}

void ConversationReadPresence::forget()
{
    if (m_runtime)
        m_runtime->readingSurfaces.erase(m_surface);
}

bool ConversationReadPresence::event(QEvent *event)
{
    if (event->type() == QEvent::ParentAboutToChange)
        forget();
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange) {
        if (m_bound)
            observeWindow();
        scheduleRefresh();
    }
    return handled;
}

bool ConversationReadPresence::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && m_bound
        && (event->type() == QEvent::ActivationChange || event->type() == QEvent::WindowStateChange))
        refreshPresence();
    return QWidget::eventFilter(watched, event);
}

void ConversationReadPresence::observeWindow()
{
    stopObserving();
    if (!m_bound)
        return;
    QWidget *top = window();
    if (top != this) {
        m_window = top;
        top->installEventFilter(this);
    }
    m_applicationState = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this] {
        refreshPresence();
    });
}

void ConversationReadPresence::stopObserving()
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = nullptr;
    disconnect(m_applicationState);
}

} // namespace quorl
