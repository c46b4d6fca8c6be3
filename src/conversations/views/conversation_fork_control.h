#pragma once

#include <QDialog>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;

namespace quorl {

class AppModel;
class ConversationRuntime;
class ConversationSaveRecordControl;

// The question before a whole conversation is forked: what is copied and
// what stays, with "Create fork" and Cancel.
class ConversationForkDialog final : public QDialog {
    Q_OBJECT

public:
    explicit ConversationForkDialog(bool preview, QWidget *parent = nullptr);
};

// Forks the whole conversation after the person confirms it, and shows why
// the last fork was refused or failed; with a fork whose record could not
// be saved, the control to save it again.
class ConversationForkControl final : public QWidget {
    Q_OBJECT

public:
    // Opens the new conversation's window: its id and the preview flag,
    // with no inspector tab chosen.
    using OpenConversation = std::function<void(const QUuid &conversation, bool preview)>;

    ConversationForkControl(AppModel &model, std::shared_ptr<ConversationRuntime> runtime, bool preview,
                            OpenConversation openConversation, QWidget *parent = nullptr);

    // Whether a fork may be asked for now: nothing running or waiting on the
    // conversation, its saved state settled, and outside a preview a
    // saved session to copy.
    static bool canFork(const ConversationRuntime &runtime, bool preview);

    bool confirming() const { return m_dialog != nullptr; }
    ConversationForkDialog *dialog() const { return m_dialog; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void refresh();
    void confirm();
    void drawIcon();

    QPointer<AppModel> m_model;
    std::weak_ptr<ConversationRuntime> m_runtime;
    bool m_preview = false;
    OpenConversation m_openConversation;
    QPushButton *m_button = nullptr;
    QLabel *m_error = nullptr;
    ConversationSaveRecordControl *m_saveRecord = nullptr;
    QPointer<ConversationForkDialog> m_dialog;
};

} // namespace quorl
