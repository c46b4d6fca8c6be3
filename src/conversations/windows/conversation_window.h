#pragma once

#include "conversations/conversation_window_target.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;

namespace quorl {

class AppModel;
class ConversationRuntime;
class TranscriptViewport;

// The window of one conversation apart from its project's window: the
// conversation's full view, detached, in a window of its own with a
// transcript viewport that lives as long as the window. Outside a sample
// its title names the project, "Conversations" and the conversation, and
// its opening is logged once; a sample says what it is in a banner and
// calls no provider.
class ConversationWindow final : public QWidget {
    Q_OBJECT

public:
    // Builds the conversation view the window shows, detached and marked as
    // the conversation's own window, over the window's viewport.
    using ViewFactory = std::function<QWidget *(AppModel &model, const std::shared_ptr<ConversationRuntime> &runtime,
                                                bool preview, std::optional<ConversationInspectorTab> inspector,
                                                TranscriptViewport &viewport, QWidget *parent)>;
    using SystemLog = std::function<void(const std::string &line)>;

    static constexpr QSize minimumWindowSize{750, 600};
    static constexpr const char *sampleBanner =
        "Sample content · shared with the conversation gallery · no provider calls";

    ConversationWindow(AppModel &model, std::shared_ptr<ConversationRuntime> runtime, bool preview,
                       std::optional<ConversationInspectorTab> initialInspector, const ViewFactory &makeView,
                       SystemLog log, QWidget *parent = nullptr);
    ~ConversationWindow() override;

    bool preview() const { return m_preview; }
    TranscriptViewport &viewport() const { return *m_viewport; }
    QString title() const;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void showTitle();

    QPointer<AppModel> m_model;
    std::shared_ptr<ConversationRuntime> m_runtime;
    bool m_preview;
    TranscriptViewport *m_viewport;
    SystemLog m_log;
    bool m_logged = false;
};

} // namespace quorl
