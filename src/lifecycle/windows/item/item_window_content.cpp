#include "lifecycle/windows/item/item_window_content.h"

#include "app/model/app_model.h"
#include "lifecycle/windows/item/item_window.h"

namespace quorl {

LifecycleDetailWindow::Content itemWindowContent(const ConversationViewServices *conversations, QSettings *defaults)
{
    return [conversations, defaults](AppModel &session, const LifecycleDetailTarget &target,
                                     std::function<void()> close, QWidget *parent) -> QWidget * {
        if (!session.record() || !defaults)
            return nullptr;
        return new ItemWindow(session, session.record(), target.id, {std::move(close), conversations, defaults},
                              parent);
    };
}

} // namespace quorl
