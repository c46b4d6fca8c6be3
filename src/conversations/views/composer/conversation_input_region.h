#pragma once

#include "conversations/conversation_aura_state.h"
#include "conversations/conversation_hosting.h"
#include "conversations/lifecycle/conversation_lifecycle.h"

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
class ComposerEditorHandle;
class ConversationComposer;
class ConversationGreenLightPrompt;
class ConversationLifecycleModel;
class ConversationQuestionsBar;
class ConversationRequests;
class ConversationReviewPrompt;
class ConversationRuntime;
struct ConversationViewServices;

// The conversation's visual state as its view shows it: the runtime's own,
// or `review` while the lifecycle facts hold a review, unless the
// conversation asks for an answer or has failed.
ConversationAuraState conversationAura(const ConversationRuntime &runtime, const ConversationLifecycleModel &lifecycle);

// Whether the selected request is a question prompt the person must
// answer here: it then takes the composer's place and the room it needs.
bool answersQuestionsHere(const ConversationRuntime &runtime);

// The lower part of a conversation view: what waits on the person, from
// errors to the agent's requests, above the composer, all on the colour
// of the conversation's state. While the agent works a glow lies along its
// top edge; otherwise it casts a soft shadow upwards. Both are drawn by a
// band over the bottom of the widget above the region.
class ConversationInputRegion final : public QWidget {
    Q_OBJECT

public:
    ConversationInputRegion(AppModel &model, std::shared_ptr<ConversationRuntime> runtime,
                            ConversationLifecycleModel &lifecycle, ComposerEditorHandle &handle,
                            const ConversationViewServices &services, bool preview, ConversationHosting hosting,
                            QWidget *parent = nullptr);
    ~ConversationInputRegion() override;

    ConversationComposer &composer() const { return *m_composer; }
    // Gives the keyboard to what takes input now: a question in the message
    // box's place, else the message box.
    void takeKeyboard();
    ConversationRequests &requests() const { return *m_requests; }
    ConversationAuraState aura() const { return m_aura; }
    // The band above the region, once the region has a parent.
    QWidget *edge() const { return m_edge; }

    static constexpr int edgeHeight = 20;

Q_SIGNALS:
    // The aura or the room the selected request asks for changed.
    void stateChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void refresh();
    void refreshLifecycle();
    void placeEdge();
    QWidget *padded(QWidget *content, const char *name);

    QPointer<AppModel> m_model;
    std::shared_ptr<ConversationRuntime> m_runtime;
    QPointer<ConversationLifecycleModel> m_lifecycle;
    const ConversationViewServices &m_services;
    bool m_preview;
    ConversationHosting m_hosting;
    ConversationAuraState m_aura = ConversationAuraState::idle;
    bool m_questionsHere = false;

    QVBoxLayout *m_rows = nullptr;
    QWidget *m_errorRow = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_showLog = nullptr;
    QPushButton *m_startAgain = nullptr;
    QLabel *m_errorLog = nullptr;
    bool m_logShown = false;
    QWidget *m_noticeRow = nullptr;
    QLabel *m_notice = nullptr;
    QWidget *m_historyRow = nullptr;
    QLabel *m_historyError = nullptr;
    QWidget *m_retryRow = nullptr;
    QWidget *m_startingAgainRow = nullptr;
    QLabel *m_failedAgain = nullptr;
    QLabel *m_retry = nullptr;
    QWidget *m_lifecycleRows = nullptr;
    QVBoxLayout *m_lifecycleLayout = nullptr;
    ConversationReviewPrompt *m_review = nullptr;
    std::optional<ConversationLifecycle::Review> m_shownReview;
    std::vector<ConversationGreenLightPrompt *> m_greenLights;
    std::vector<ConversationLifecycle::GreenLightWait> m_shownGreenLights;
    ConversationQuestionsBar *m_questions = nullptr;
    QWidget *m_heldRow = nullptr;
    QLabel *m_held = nullptr;
    ConversationRequests *m_requests = nullptr;
    ConversationComposer *m_composer = nullptr;
    QWidget *m_edge = nullptr;
};

} // namespace quorl
