#pragma once

#include "app/model/observable_model.h"

#include <QMetaObject>
#include <QUuid>

#include <functional>

#include <vector>

namespace quorl {

class AppModel;

// Turns every change of any conversation of the application, and of any
// terminal of one session, into a change of its own, one event-loop turn
// later, so a view that follows only the application model still draws
// again when a conversation it does not show (another project's, or a
// filtered one) starts or stops working, or a terminal starts or stops.
// Holds no runtime or terminal: the connections end with either side.
class WorkspaceActivityObserver final : public ObservableModel {
    Q_OBJECT

public:
    using ObservableModel::ObservableModel;
    ~WorkspaceActivityObserver() override;

    // Replaces every earlier subscription by one per conversation of the
    // shared list and one per terminal of the session. A conversation or
    // terminal added later is watched only from the next call.
    void observe(const AppModel &model);
    // Observes again only when the conversations or the terminals, as
    // ordered lists of ids, differ from those of the last call; owners
    // call it after each change of their model.
    void follow(const AppModel &model);
    std::size_t subscriptions() const { return m_subscriptions.size(); }
    // How an owning view uses it: `redraw` runs once after each burst of
    // changes of the model or of the watched activity, and the watched
    // lists follow the model's. Observes at once.
    void drive(AppModel &model, QObject &owner, std::function<void()> redraw);

private:
    void cancel();

    std::vector<QMetaObject::Connection> m_subscriptions;
    std::vector<QUuid> m_conversationIDs;
    std::vector<QUuid> m_terminalIDs;
};

} // namespace quorl
