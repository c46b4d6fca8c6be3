#include "lifecycle/views/shown_reload.h"

#include "app/model/observable_model.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace quorl {

ShownReload::ShownReload(QWidget &view, ObservableModel &session, Record record, Clock &clock, NotificationHub &hub,
                         LifecycleReload::Reload reload)
    : QObject(&view), m_view(&view), m_record(std::move(record)), m_reload(clock, hub, std::move(reload))
{
    view.installEventFilter(this);
    // The session announces a change before it makes it: the record is
    // asked once the change is done, one ask for a burst of changes.
    auto queued = std::make_shared<bool>(false);
    connect(&session, &ObservableModel::willChange, this, [this, queued] {
        if (*queued)
            return;
        *queued = true;
        QTimer::singleShot(0, this, [this, queued] {
            *queued = false;
            if (m_reload.running())
                m_reload.setStore(m_record());
        });
    });
    if (view.isVisible())
        m_reload.start(m_record());
}

ShownReload::~ShownReload()
{
    if (m_view)
        m_view->removeEventFilter(this);
}

bool ShownReload::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view) {
        if (event->type() == QEvent::Show && !m_reload.running())
            m_reload.start(m_record());
        else if (event->type() == QEvent::Hide)
            m_reload.stop();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace quorl
