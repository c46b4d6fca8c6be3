#include "window_kit/window_head.h"

#include "app/model/app_model.h"
#include "window_kit/project_scoped.h"
#include "window_kit/window_trail.h"

#include <QHBoxLayout>

namespace quorl::LifecycleParts {

WindowHead::WindowHead(AppModel &model, WindowPlace place, QWidget *trailing, QWidget *parent)
    : HeadFrame(model.projectPalette().background, model.projectPalette().foreground, parent), m_model(&model),
      m_trail(new WindowTrail(model, std::move(place), std::nullopt, this))
{
    setObjectName(QStringLiteral("windowHead"));
    row().setContentsMargins(12, 0, 12, 1);
    row().addWidget(m_trail);
    row().addStretch(1);
    if (trailing)
        row().addWidget(trailing);
    followChanges(this, model, [this] { follow(); });
}

void WindowHead::follow()
{
    if (!m_model)
        return;
    const ProjectPalette palette = m_model->projectPalette();
    setColours(palette.background, palette.foreground);
}

} // namespace quorl::LifecycleParts
