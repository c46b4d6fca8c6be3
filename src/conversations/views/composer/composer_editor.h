#pragma once

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

class QPlainTextEdit;

namespace quorl {

class AppModel;
class AttachmentTextView;
class ComposerCompletionController;
class ConversationRuntime;

// How the conversation view, the composer's tools and the menu commands
// reach the composer's text view; the reference lapses with the view.
class ComposerEditorHandle final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    QPointer<QPlainTextEdit> editor;
};

// The message box: a plain-text editor bound both ways to the conversation's
// draft. Pasted and dropped files and images, and texts too long for the
// editor to lay out at once, become staged attachments, and "/" and "@" open
// completions. It binds no key of its own: sending belongs to the
// conversation's commands.
class ComposerEditor final : public QWidget {
    Q_OBJECT

public:
    ComposerEditor(AppModel &model, ConversationRuntime &runtime, ComposerEditorHandle &handle, bool preview,
                   QWidget *parent = nullptr);
    ~ComposerEditor() override;

    // Called each time the text view takes the focus.
    void setOnFocus(std::function<void()> action);

    QPlainTextEdit *textView() const;
    ComposerCompletionController &completion() const { return *m_completion; }

    // Brings the text view and the completion in step with the runtime; runs
    // after every change the runtime announces.
    void update();

private:
    void textChanged();

    QPointer<AppModel> m_model;
    QPointer<ConversationRuntime> m_runtime;
    QPointer<ComposerEditorHandle> m_handle;
    bool m_preview;
    AttachmentTextView *m_textView;
    ComposerCompletionController *m_completion;
    bool m_updateQueued = false;
    // The runtime's draft revision the text view was last brought in step
    // with; none before the first time.
    std::optional<std::uint64_t> m_shownDraft;
};

} // namespace quorl
