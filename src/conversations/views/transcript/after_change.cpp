#include "conversations/views/transcript/after_change.h"

#include "app/model/observable_model.h"

#include <QPointer>
#include <QTimer>

#include <memory>

namespace quorl {

void refreshAfterChanges(ObservableModel &model, QObject &receiver, std::function<void()> refresh)
{
    auto queued = std::make_shared<bool>(false);
    QObject::connect(&model, &ObservableModel::willChange, &receiver,
                     [queued, target = &receiver, source = QPointer<ObservableModel>(&model), refresh] {
                         if (*queued)
                             return;
                         *queued = true;
                         // A model can announce its last change as it goes (a
                         // project's session closing with its window), and a
                         // view still waiting to be deleted must then not read
                         // it on the next turn.
                         QTimer::singleShot(0, target, [queued, source, refresh] {
                             *queued = false;
                             if (source)
                                 refresh();
                         });
                     });
}

} // namespace quorl
