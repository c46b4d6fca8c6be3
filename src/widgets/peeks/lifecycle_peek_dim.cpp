#include "widgets/peeks/lifecycle_peek_dim.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>

namespace quorl {

LifecyclePeekDim::LifecyclePeekDim(QWidget *window) : QObject(window) {}

void LifecyclePeekDim::show(const QUuid &id, std::function<void()> close)
{
    m_closers[id] = std::move(close);
    if (std::find(m_open.begin(), m_open.end(), id) != m_open.end())
        return;
    m_open.push_back(id);
    Q_EMIT openChanged();
}

void LifecyclePeekDim::hide(const QUuid &id)
{
    m_closers.erase(id);
    const auto removed = std::remove(m_open.begin(), m_open.end(), id);
    if (removed == m_open.end())
        return;
    m_open.erase(removed, m_open.end());
    Q_EMIT openChanged();
}

void LifecyclePeekDim::closeTop()
{
    if (m_open.empty())
        return;
    const auto closer = m_closers.find(m_open.back());
    if (closer == m_closers.end() || !closer->second)
        return;
    // A copy: closing may hide the peek, which erases the entry.
    const std::function<void()> close = closer->second;
    close();
}

LifecyclePeekDim *LifecyclePeekDim::of(const QWidget *view)
{
    for (const QWidget *widget = view; widget; widget = widget->parentWidget())
        if (auto *dim = widget->findChild<LifecyclePeekDim *>(QString(), Qt::FindDirectChildrenOnly))
            return dim;
    return nullptr;
}

DimsWindow::DimsWindow(QWidget *view, std::function<void()> close)
    : QObject(view), m_view(view), m_close(std::move(close))
{
    view->installEventFilter(this);
    if (view->isVisible())
        registerShown();
}

DimsWindow::~DimsWindow()
{
    unregister();
}

bool DimsWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view) {
        if (event->type() == QEvent::Show)
            registerShown();
        else if (event->type() == QEvent::Hide)
            unregister();
    }
    return QObject::eventFilter(watched, event);
}

void DimsWindow::registerShown()
{
    if (m_dim)
        return;
    m_dim = LifecyclePeekDim::of(m_view);
    if (m_dim)
        m_dim->show(m_id, m_close);
}

void DimsWindow::unregister()
{
    if (auto dim = std::exchange(m_dim, nullptr))
        dim->hide(m_id);
}

} // namespace quorl
