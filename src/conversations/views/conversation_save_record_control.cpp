#include "conversations/views/conversation_save_record_control.h"

#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "conversations/views/transcript/after_change.h"
#include "platform/theme/quorl_theme.h"

namespace quorl {

ConversationSaveRecordControl::ConversationSaveRecordControl(AppModel &model,
                                                             std::shared_ptr<ConversationRuntime> runtime,
                                                             bool preview, QWidget *parent)
    : QPushButton(QStringLiteral("Save native record again"), parent), m_model(&model), m_runtime(runtime),
      m_preview(preview)
{
    setObjectName(QStringLiteral("saveRecord"));
    setFont(QuorlTheme::font(13));
    connect(this, &QPushButton::clicked, this, [this] {
        const auto runtime = m_runtime.lock();
        if (m_model && runtime)
            m_model->saveNativeRecord(*runtime);
    });
    refreshAfterChanges(*runtime, *this, [this] { refresh(); });
    refresh();
}

void ConversationSaveRecordControl::refresh()
{
    const auto runtime = m_runtime.lock();
    setEnabled(runtime && !m_preview && !runtime->forking());
}

} // namespace quorl
