#pragma once

#include "lifecycle/engine/lifecycle_reload.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class QWidget;

namespace quorl {

class ObservableModel;
class ProjectStore;

// Keeps a page's reload running exactly while its widget is shown: started
// on show with the session's current record, moved to a new record when
// the session's record changes, stopped on hide. A page writes no timer of
// its own.
class ShownReload final : public QObject {
    Q_OBJECT
public:
    using Record = std::function<std::shared_ptr<ProjectStore>()>;

    // `session` announces the changes after which `record` is asked again.
    ShownReload(QWidget &view, ObservableModel &session, Record record, Clock &clock, NotificationHub &hub,
                LifecycleReload::Reload reload);
    ~ShownReload() override;

    bool running() const { return m_reload.running(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_view;
    Record m_record;
    LifecycleReload m_reload;
};

} // namespace quorl
