#include "lifecycle/windows/surfaces/surface_detail_content.h"

#include "app/model/app_model.h"
#include "lifecycle/pages/surfaces/surface_popout.h"
#include "window_kit/window_trail.h"

namespace quorl {

LifecycleDetailWindow::Content surfaceDetailContent()
{
    return [](AppModel &session, const LifecycleDetailTarget &target, std::function<void()> close,
              QWidget *parent) -> QWidget * {
        if (!session.record())
            return nullptr;
        SurfacePopout::Hooks hooks;
        hooks.close = std::move(close);
        QPointer<AppModel> model(&session);
        hooks.trail = [model](WindowPlace place) -> QWidget * {
            return model ? new WindowTrail(*model, std::move(place)) : nullptr;
        };
        return new SurfacePopout(session, session.record(), target.id, true, std::move(hooks), parent);
    };
}

} // namespace quorl
