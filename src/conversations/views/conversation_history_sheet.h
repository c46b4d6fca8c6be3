#pragma once

#include "app/conversations/conversation_history_selection.h"

#include <QDialog>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QPushButton;

namespace quorl {

class AppModel;
class ConversationRuntime;
class ThemedLabel;

// The sheet in which the person confirms a rollback or a fork at the point
// of the transcript they chose: what will happen, the chosen entry, why it
// cannot run when it cannot, the operation's progress and its failure. It
// follows the runtime while open; a selection that no longer matches keeps
// the confirm button off until the person chooses again. A rollback closes
// it on success; a fork closes it and then opens the new conversation.
// While the operation runs neither Cancel nor Escape closes it.
class ConversationHistorySheet final : public QDialog {
    Q_OBJECT

public:
    static constexpr int sheetWidth = 540;
    using OpenConversation = std::function<void(const QUuid &conversation, bool preview)>;

    ConversationHistorySheet(AppModel &model, std::shared_ptr<ConversationRuntime> runtime,
                             ConversationHistorySelection selection, bool preview, OpenConversation openConversation,
                             QWidget *parent = nullptr);

    const ConversationHistorySelection &selection() const { return m_selection; }

    // Whether the confirm button may start the action now.
    static bool available(const ConversationRuntime &runtime, const ConversationHistorySelection &selection,
                          bool preview);
    // The one notice the sheet shows, and whether it is in red.
    struct Notice {
        QString text;
        bool red = false;
    };
    static std::optional<Notice> notice(const ConversationRuntime &runtime,
                                        const ConversationHistorySelection &selection, bool preview);
    static QString description(const ConversationHistorySelection &selection);

    // Presses the confirm button when it is enabled.
    void confirm();

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void refresh();

    QPointer<AppModel> m_model;
    std::shared_ptr<ConversationRuntime> m_runtime;
    ConversationHistorySelection m_selection;
    bool m_preview;
    OpenConversation m_openConversation;

    ThemedLabel *m_notice = nullptr;
    QLabel *m_reload = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_progress = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_confirm = nullptr;
};

} // namespace quorl
