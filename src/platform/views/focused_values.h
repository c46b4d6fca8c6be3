#pragma once

#include <QObject>

#include <memory>

class QWidget;

namespace quorl {

class AppModel;
class ComposerEditorHandle;
class TranscriptViewport;
struct ConversationCommands;
struct GovernanceEditorCommands;

// What a window offers the menu commands. The object values are the very
// objects the window uses, so a command acts on the live session or
// viewport; the records are rebuilt whenever their view changes. Each is
// absent when nothing of its kind is in front.
struct FocusedValues {
    ComposerEditorHandle *composerEditor = nullptr;
    TranscriptViewport *transcriptViewport = nullptr;
    std::shared_ptr<const ConversationCommands> conversationCommands;
    AppModel *projectSession = nullptr;
    std::shared_ptr<const GovernanceEditorCommands> governanceEditor;
};

// Publishes `values` for the window that holds `view`, for as long as the
// view lives; publishing again replaces what the view published before. The
// values belong to the whole window, whichever of its views has the focus.
void publishFocusedValues(QWidget *view, FocusedValues values);

// What the window publishes: for each value the one published by the view
// nearest the window's focus widget, else by any of its views.
FocusedValues focusedValuesOf(const QWidget *window);

// Follows the active window: reads its values and says when it changes.
class FocusedValueTracker final : public QObject {
    Q_OBJECT
public:
    explicit FocusedValueTracker(QObject *parent = nullptr);

    FocusedValues current() const;

Q_SIGNALS:
    void changed();
};

} // namespace quorl
