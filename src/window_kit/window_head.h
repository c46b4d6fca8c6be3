#pragma once

#include "app/window_place.h"
#include "widgets/layout/heads.h"

#include <QPointer>

namespace quorl {

class AppModel;
class WindowTrail;

namespace LifecycleParts {

// The head of a project's secondary window: the project's trail at the
// leading end and the window's own controls at the trailing end, in the
// project's colours, read again whenever the session changes.
class WindowHead final : public HeadFrame {
    Q_OBJECT
public:
    WindowHead(AppModel &model, WindowPlace place, QWidget *trailing, QWidget *parent = nullptr);

    WindowTrail &trail() const { return *m_trail; }

private:
    void follow();

    QPointer<AppModel> m_model;
    WindowTrail *m_trail;
};

} // namespace LifecycleParts

} // namespace quorl
