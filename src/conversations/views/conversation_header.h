#pragma once

#include "conversations/composer/input_popout_target.h"
#include "conversations/conversation_header_state.h"
#include "conversations/conversation_window_target.h"
#include "core/time/clock.h"
#include "platform/theme/project_palette.h"
#include "widgets/style/assistive_roles.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

class ConversationLifecycleModel;
class ConversationRuntime;
class ConversationInspectorPicker;
class ConversationToolbarIcon;
class SystemMotion;

// The strip at the top of every conversation view: which conversation this
// is (its title or the window's breadcrumb, its role word, its state pill),
// its controls (copy link, pop out, close) and, while it works on a story,
// the story's stage bar, waiting input and, in the subtasks stage, one card
// per subtask. The host decides every input; the header's own state is only
// the short-lived mark of a copied link.
class ConversationHeader final : public QWidget {
    Q_OBJECT

public:
    // How long the copy-link control shows that the link was copied.
    static constexpr Duration copiedFor = std::chrono::milliseconds(1500);

    struct Inputs {
        ConversationHeaderState state = ConversationHeaderState::idle;
        // The state pill's help text.
        QString statusLabel;
        // Each control is shown only when its action is given.
        std::function<void()> popOut;
        std::function<void()> close;
        // In a dock the role word is left out.
        bool docked = false;
        // The project's window colours: the header's background and its
        // title. On a dark background everything else in the header is
        // drawn in the dark appearance, on a light one in the light one.
        std::optional<ProjectPalette> palette;
        // The window's breadcrumb, shown in the title's place; the header
        // takes it over.
        QPointer<QWidget> trail;
        // The open inspector tab, and where the picker's choices go; no
        // picker without one, nor in a dock.
        std::optional<ConversationInspectorTab> inspector;
        std::function<void(std::optional<ConversationInspectorTab>)> selectInspector;
        // The desktop's motion setting, which the picker's glide follows.
        SystemMotion *motion = nullptr;
        // Where a turn that failed is told; none is assistive technology.
        AnnouncementSink announce;
    };

    ConversationHeader(Clock &clock, ConversationRuntime &runtime, ConversationLifecycleModel &lifecycle,
                       DecisionOpener openWindow, Inputs inputs, QWidget *parent = nullptr);
    ~ConversationHeader() override;

    // New inputs from the host: the header is drawn again from them.
    void setInputs(Inputs inputs);
    const Inputs &inputs() const { return m_inputs; }

    // The host's open tab changed: only the picker follows.
    void setInspector(std::optional<ConversationInspectorTab> tab);
    ConversationInspectorPicker *picker() const;

    bool copied() const { return m_copied; }
    // Puts the conversation's link on the clipboard as plain text and marks
    // it copied for a moment; a second copy does not end the first mark.
    void copyLink();
    // Opens the decision window for the input, in the conversation's
    // workflow project when it has one, else in its project.
    void openInput(const QUuid &input);

    // Whether both lines' worth of the top row fits on one line now.
    bool oneLine() const { return m_oneLine; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Parts;

    void rebuild();
    void rebuildParts();
    void showCopied();
    void arrange();
    int topRowHeight(bool oneLine) const;
    int leadingInset() const;
    int verticalInset() const;

    Clock &m_clock;
    ConversationRuntime &m_runtime;
    ConversationLifecycleModel &m_lifecycle;
    DecisionOpener m_openWindow;
    Inputs m_inputs;
    bool m_copied = false;
    std::vector<TimerHandle> m_resets;
    bool m_oneLine = true;
    std::unique_ptr<Parts> m_parts;
};

} // namespace quorl
