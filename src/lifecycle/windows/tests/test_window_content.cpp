#include "lifecycle/windows/tests/test_window_content.h"

#include "app/model/app_model.h"
#include "lifecycle/pages/tests/test_popout.h"
#include "window_kit/window_trail.h"

namespace quorl {

LifecycleDetailWindow::Content testWindowContent()
{
    return [](AppModel &session, const LifecycleDetailTarget &target, std::function<void()> close,
              QWidget *parent) -> QWidget * {
        TestPopout::Hooks hooks;
        hooks.close = std::move(close);
        QPointer<AppModel> model(&session);
        hooks.trail = [model](WindowPlace place) -> QWidget * {
            return model ? new WindowTrail(*model, std::move(place)) : nullptr;
        };
        return new TestPopout(session, session.record(), target.id, target.story, true, std::move(hooks), parent);
    };
}

} // namespace quorl
