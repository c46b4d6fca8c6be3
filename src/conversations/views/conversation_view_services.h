#pragma once

#include "conversations/composer/input_popout_target.h"
#include "conversations/conversation_dock.h"
#include "conversations/conversation_hosting.h"
#include "conversations/conversation_window_target.h"
#include "conversations/lifecycle/conversation_lifecycle.h"
#include "conversations/views/inspector/conversation_inspector.h"
#include "conversations/views/transcript/transcript_text_view.h"
#include "platform/theme/project_palette.h"

#include <QColor>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <optional>

namespace quorl {

class BrowserCatalog;
class Clock;
class ConversationRuntime;
class NotificationHub;
class SceneRegistry;
class ShowOpener;
class SystemMotion;
class TranscriptViewport;

// What every conversation view of a window is given from outside: the
// clock its timers run on, the hub whose record changes it follows, the
// desktop's motion setting for the glow, the openers of shows, decisions,
// links and the conversation window, and how lifecycle facts are read. All must outlive
// the views.
struct ConversationViewServices {
    Clock &clock;
    NotificationHub &hub;
    SystemMotion &motion;
    ShowOpener &shows;
    BrowserCatalog &browsers;
    DecisionOpener openDecision;
    LifecycleReading reading;
    TranscriptLinkActions links;
    // Opens a conversation in its own "conversation" window, with sample
    // content as asked and no inspector tab; none opens nothing.
    std::function<void(const QUuid &conversation, bool preview)> openConversationWindow;
    // The application's windows, where a view's own pop-out opens the
    // window of the conversation's subject; none offers no pop-out of its
    // own.
    SceneRegistry *scenes = nullptr;
    // What the inspector's files and attachments tabs reach out through.
    ConversationInspectorServices inspector = {};
};

// How the host shows a conversation view.
struct ConversationViewOptions {
    // Sample content: no history is loaded, no reading is reported and the
    // agent actions are held back.
    bool preview = false;
    // No pop-out is offered.
    bool detached = false;
    // Called by the pop-out in place of opening a window.
    std::function<void()> previewPopOut;
    // The scroll and search state to use instead of the conversation's own.
    TranscriptViewport *windowViewport = nullptr;
    std::optional<ConversationDock> dock;
    // A host's own pop-out, used instead of the view's.
    std::function<void()> popOutAction;
    // The view fills a window of its own.
    bool ownWindow = false;
    // What the host shows itself, left out of the input region.
    ConversationHosting hosting;
    // The project's colours and the window's breadcrumb, which a window of
    // its own gives its header; left out in a preview.
    std::optional<ProjectPalette> palette;
    QPointer<QWidget> trail;
    // The inspector tab to start with; none starts closed.
    std::optional<ConversationInspectorTab> inspector;
};

// The scroll and search state that belongs to the conversation, made with
// it on first use and gone with it.
TranscriptViewport &conversationViewport(ConversationRuntime &runtime);

} // namespace quorl
