#pragma once

#include "lifecycle/models/epic_peek_card.h"
#include "lifecycle/models/story_peek_card.h"
#include "workspace_kit/workspace_page_maker.h"

class QSettings;

namespace quorl {

class DocumentOpener;
class GovernanceUpdates;
class RegistryLibrary;
class SceneRegistry;
class SystemMotion;
struct ConversationViewServices;

// What the pages that open windows and show conversations are given; all
// of it outlives every window, and each may be null.
struct LifecyclePageHosts {
    SceneRegistry *scenes = nullptr;
    const ConversationViewServices *conversations = nullptr;
    SystemMotion *motion = nullptr;
    // The user defaults, where pages keep their presentation choices.
    QSettings *defaults = nullptr;
    // The epic window the Epics page shows as its peek; none opens no epic.
    EpicCardMaker epicCard = {};
    // The story and decision pop-outs the Stories page shows as its peeks.
    StoryCardMaker storyCard = {};
    InputCardMaker inputCard = {};
    // The program's registry library, made when first asked for, and the
    // recorder of library changes; the Patterns and Principles pages need
    // both.
    std::function<RegistryLibrary *()> registry = {};
    GovernanceUpdates *governanceUpdates = nullptr;
};

// The workspace pages the lifecycle pages draw, for a project window's
// sections: Home for `home`, the Services page for `processes`, the Git page for `git` and
// the Coverage page for `coverage`, the Releases page for `releases`, the
// Planning page for `planning`, the Stories page for `stories`, the Tests page for `tests`, the Surfaces
// page for `surfaces`, the project search for `search` and the library pages for `patterns` and
// `principles`.
// `documents` opens the files the pages offer and must outlive every
// window.
WorkspacePageMaker lifecycleSectionPages(DocumentOpener &documents, LifecyclePageHosts hosts = {});

} // namespace quorl
