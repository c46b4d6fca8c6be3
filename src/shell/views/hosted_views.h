#pragma once

class QWidget;

namespace quorl {

class AppModel;
class ConversationGitReads;
class SceneRegistry;
struct ConversationViewServices;

// What the views a window hosts are given besides their model; all of it
// outlives every window.
struct HostedViewContext {
    SceneRegistry &scenes;
    const ConversationViewServices &conversations;
    // Reads the projects' uncommitted files for the workspace catalog.
    const ConversationGitReads &git;
};

// The launcher's view: the recent projects of the root model.
QWidget *makeLauncherView(AppModel &root, const HostedViewContext &context, QWidget *parent);
// A project window's view: the session's workspace.
QWidget *makeWorkspaceView(AppModel &session, const HostedViewContext &context, QWidget *parent);

} // namespace quorl
