#pragma once

#include "workspace_kit/workspace_page_maker.h"

class QWidget;

namespace quorl {

class AppModel;

// The launcher's view: the recent projects of the root model.
QWidget *makeLauncherView(AppModel &root, const HostedViewContext &context, QWidget *parent);
// A project window's view: the session's workspace.
QWidget *makeWorkspaceView(AppModel &session, const HostedViewContext &context, QWidget *parent);

} // namespace quorl
