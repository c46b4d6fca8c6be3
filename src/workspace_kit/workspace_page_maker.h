#pragma once

#include "core/workspace_section.h"

#include <functional>

class QDialog;
class QWidget;

namespace quorl {

class AppModel;
class ConversationGitReads;
class LifecycleOverviewModel;
class RegistryLibrary;
class SceneRegistry;
struct ConversationViewServices;
struct RegistryReviewTarget;
struct WorkspaceSnapshot;

// The read models a project window keeps fresh for its pages; both live as
// long as the window's view.
struct WorkspacePageInputs {
    LifecycleOverviewModel &overview;
    const WorkspaceSnapshot &catalog;
};

// Makes the page of a section for a project window's session, or returns
// null when it has none for that section.
using WorkspacePageMaker = std::function<QWidget *(AppModel &session, WorkspaceSection section,
                                                   const WorkspacePageInputs &inputs, QWidget *parent)>;

// What the views a window hosts are given besides their model; all of it
// outlives every window.
struct HostedViewContext {
    SceneRegistry &scenes;
    const ConversationViewServices &conversations;
    // Reads the projects' uncommitted files for the workspace catalog.
    const ConversationGitReads &git;
    // The pages of the sections whose views live above the workspace kit
    // (the lifecycle pages); none, or a null page, leaves a section to the
    // workspace's own.
    WorkspacePageMaker sectionPage = {};
    // The registry library: its sign-in is the one the status bars show
    // (none shows "Sign in"), its copies of linked patterns reach the
    // catalog's sync counts.
    std::function<RegistryLibrary *()> registryLibrary = {};
    // The registry review of a pattern-install link over a project window;
    // none leaves such links unanswered.
    std::function<QDialog *(AppModel &session, const RegistryReviewTarget &target, QWidget *parent)> registryReview = {};
};

} // namespace quorl
