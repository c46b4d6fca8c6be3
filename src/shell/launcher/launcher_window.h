#pragma once

#include "window_kit/hosted_views.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace quorl {

class AppModel;

// What a window of the "workspace" group shows without a project: the
// recent projects. The first launcher of a run, when it appears, opens a
// window for every open session that has none, one turn of the event loop
// later, and closes itself one more turn later when there was such a
// session; later launchers neither restore nor close themselves.
class LauncherWindow final : public QWidget {
    Q_OBJECT

public:
    static constexpr QSize minimumWindowSize{540, 540};

    struct Actions {
        std::function<void()> configure;
        // Opens the restored windows; whether any session had none.
        std::function<bool()> openProjectWindows;
    };

    LauncherWindow(AppModel &root, const HostedViewContext &context, Actions actions, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void closeSoon();

    QPointer<AppModel> m_root;
    Actions m_actions;
    bool m_appeared = false;
};

} // namespace quorl
