#pragma once

#include "platform/views/window_value.h"
#include "window_kit/project_scoped.h"

#include <QPointer>

#include <functional>
#include <optional>
#include <string>

namespace quorl {

// The content of a window group whose value names a project folder (its
// `folder` member): the window `make` builds for that project's session,
// or the sentence that the project is not open. A value of another type,
// or one `accepts` declines, opens nothing.
template <typename Target>
std::function<QWidget *(const std::optional<WindowValue> &)>
projectSceneContent(AppModel &root, std::string Target::*folder,
                    std::function<QWidget *(AppModel &session, const Target &target, QWidget *parent)> make,
                    std::function<bool(const Target &target)> accepts = {})
{
    QPointer<AppModel> model(&root);
    return [model, folder, make = std::move(make), accepts = std::move(accepts)](
               const std::optional<WindowValue> &value) -> QWidget * {
        if (!value || !model || !value->value.canConvert<Target>())
            return nullptr;
        const Target target = value->value.template value<Target>();
        if (accepts && !accepts(target))
            return nullptr;
        return new ProjectScoped(*model, target.*folder, false, [target, make](AppModel &session, QWidget *parent) {
            return make(session, target, parent);
        });
    };
}

} // namespace quorl
