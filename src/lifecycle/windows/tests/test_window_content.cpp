#include "lifecycle/windows/tests/test_window_content.h"

#include "app/model/app_model.h"
#include "lifecycle/pages/tests/test_popout.h"
#include "platform/desktop/document_opener.h"
#include "window_kit/window_trail.h"

#include <QUrl>

namespace quorl {

LifecycleDetailWindow::Content testWindowContent(DocumentOpener &documents)
{
    return [&documents](AppModel &session, const LifecycleDetailTarget &target, std::function<void()> close,
                        QWidget *parent) -> QWidget * {
        TestPopout::Hooks hooks;
        hooks.close = std::move(close);
        hooks.openLog = [&documents](const std::filesystem::path &log) {
            documents.openLog(QUrl::fromLocalFile(QString::fromStdString(log.string())));
        };
        QPointer<AppModel> model(&session);
        hooks.trail = [model](WindowPlace place) -> QWidget * {
            return model ? new WindowTrail(*model, std::move(place)) : nullptr;
        };
        return new TestPopout(session, session.record(), target.id, target.story, true, std::move(hooks), parent);
    };
}

} // namespace quorl
