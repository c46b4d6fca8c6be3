#pragma once

#include <QPointer>
#include <QPushButton>

#include <memory>

namespace quorl {

class AppModel;
class ConversationRuntime;

// "Save native record again": saves a conversation's stored record after a
// history change the provider confirmed but whose save failed. The model
// keeps the outcome in the runtime, so the control has no state of its own;
// it waits while a history change runs and does nothing in a preview.
class ConversationSaveRecordControl final : public QPushButton {
    Q_OBJECT

public:
    ConversationSaveRecordControl(AppModel &model, std::shared_ptr<ConversationRuntime> runtime, bool preview,
                                  QWidget *parent = nullptr);

private:
    void refresh();

    QPointer<AppModel> m_model;
    std::weak_ptr<ConversationRuntime> m_runtime;
    bool m_preview = false;
};

} // namespace quorl
