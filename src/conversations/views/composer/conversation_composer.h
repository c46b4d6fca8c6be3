#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorl {

class AppModel;
class ComposerEditor;
class ComposerEditorHandle;
class ConversationLifecycleModel;
class ConversationRuntime;
class NoteComposer;
struct ConversationCommands;

// The lower part of a conversation's input region, where the person writes:
// the resize handle, the follow-up hint, the recovery of the draft and of
// undelivered messages, the staged attachments, the message box and its
// controls. The send button sends the draft to the agent, or, while a
// verdict is being written, the verdict with these words to the record. The
// editor's height lives here for the life of the view.
class ConversationComposer final : public QWidget {
    Q_OBJECT

public:
    ConversationComposer(AppModel &model, std::shared_ptr<ConversationRuntime> runtime,
                         ConversationLifecycleModel &lifecycle, ComposerEditorHandle &handle, bool preview,
                         QWidget *parent = nullptr);
    ~ConversationComposer() override;

    double editorHeight() const { return m_editorHeight; }
    const std::optional<double> &resizeStart() const { return m_resizeStart; }
    // One step of a drag on the handle, by its vertical translation since
    // the drag began; then its end.
    void resizeDragged(double translation);
    void resizeEnded();

    bool composing() const { return m_composing; }
    // Takes the keyboard focus into the editor when set.
    void setComposing(bool composing);

    // The send button's action, run whether or not the button is enabled.
    void send();
    void stop();
    bool canSend() const;
    // The commands of this conversation as its send button runs them; the
    // view publishes the same for the menus.
    ConversationCommands commands() const;

    ComposerEditor &editor() const { return *m_editor; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void refreshRecoveries();
    QWidget *makeEditorBox(ComposerEditorHandle &handle);
    QWidget *makeControls();

    QPointer<AppModel> m_model;
    std::shared_ptr<ConversationRuntime> m_runtime;
    QPointer<ConversationLifecycleModel> m_lifecycle;
    std::shared_ptr<NoteComposer> m_notes;
    bool m_preview;
    double m_editorHeight;
    std::optional<double> m_resizeStart;
    bool m_composing = false;

    QWidget *m_busyHint = nullptr;
    QVBoxLayout *m_recoveries = nullptr;
    std::vector<std::string> m_recoveryIDs;
    QWidget *m_preparing = nullptr;
    QWidget *m_box = nullptr;
    QWidget *m_editorArea = nullptr;
    ComposerEditor *m_editor = nullptr;
    QLabel *m_placeholder = nullptr;
    QPushButton *m_attach = nullptr;
    QPushButton *m_stop = nullptr;
    QPushButton *m_send = nullptr;
};

} // namespace quorl
