#pragma once

#include "core/scheduled/scheduled_message.h"

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include <memory>

class QDateTimeEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace quorl {

class AnchoredPopup;
class AppModel;
class ConversationRuntime;

// The composer's clock button and its popup, in which the person picks when
// the draft is to be sent and schedules it.
class ConversationScheduleButton final : public QWidget {
    Q_OBJECT

public:
    ConversationScheduleButton(AppModel &model, std::shared_ptr<ConversationRuntime> runtime, bool preview,
                               QWidget *parent = nullptr);
    ~ConversationScheduleButton() override;

    // A schedule store to write to and a draft that may be held back.
    bool enabled() const;
    // Resets the picked time to five minutes ahead and opens the popup, or
    // closes it.
    void toggle();
    bool showing() const;
    // The popup's content, built on first use.
    AnchoredPopup *popup();
    // One of the popup's choices: a quick choice or the picked time. The
    // popup closes only when the message was stored.
    void scheduleAt(Date at);
    void scheduleIn(std::chrono::seconds ahead);
    QDateTimeEdit *picker() const { return m_picker; }

private:
    void refresh();
    void buildPopup();

    QPointer<AppModel> m_model;
    std::shared_ptr<ConversationRuntime> m_runtime;
    bool m_preview;
    QPushButton *m_button = nullptr;
    AnchoredPopup *m_popup = nullptr;
    QDateTimeEdit *m_picker = nullptr;
};

// The conversation's scheduled messages that were not delivered: waiting
// ones with "Cancel", the one being sent, and failed or unconfirmed ones
// that can be restored into the draft or dismissed. Takes no room without
// any.
class ConversationScheduledMessages final : public QWidget {
    Q_OBJECT

public:
    ConversationScheduledMessages(AppModel &model, std::shared_ptr<ConversationRuntime> runtime,
                                  QWidget *parent = nullptr);
    ~ConversationScheduledMessages() override;

    static QString title(const ScheduledMessage &message);
    // The draft after "Restore draft": unchanged when it already is the
    // message's text, else the text after a blank line.
    static std::string restoredDraft(const std::string &draft, const std::string &text);
    void restoreDraft(const ScheduledMessage &message);
    void dismiss(const ScheduledMessage &message);

private:
    void rebuild();
    QWidget *row(const ScheduledMessage &message);

    QPointer<AppModel> m_model;
    std::shared_ptr<ConversationRuntime> m_runtime;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rows = nullptr;
    std::vector<ScheduledMessage> m_shown;
    bool m_hiddenEmpty = false;
};

} // namespace quorl
