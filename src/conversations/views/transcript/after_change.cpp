#include "conversations/views/transcript/after_change.h"

#include "app/model/observable_model.h"

#include <QTimer>

#include <memory>

namespace quorl {

void refreshAfterChanges(ObservableModel &model, QObject &receiver, std::function<void()> refresh)
{
    auto queued = std::make_shared<bool>(false);
    QObject::connect(&model, &ObservableModel::willChange, &receiver, [queued, target = &receiver, refresh] {
        if (*queued)
            return;
        *queued = true;
        QTimer::singleShot(0, target, [queued, refresh] {
            *queued = false;
            refresh();
        });
    });
}

} // namespace quorl
