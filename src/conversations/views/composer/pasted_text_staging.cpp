#include "conversations/views/composer/pasted_text_staging.h"

#include "app/conversations/attachment_staging.h"
#include "app/model/app_model.h"

#include <QMimeData>

namespace quorl {

bool stageLongPastedText(AppModel &model, const QMimeData &content, ConversationRuntime &runtime)
{
    if (!content.hasText())
        return false;
    QString text = content.text();
    if (text.size() <= longestTextPastedInline)
        return false;
    stageInBackground({{[text = std::move(text), folder = model.attachmentsDirectory()] {
                            return ConversationAttachment::stage("Pasted text.txt", "text/plain", text.toUtf8(),
                                                                 folder);
                        },
                        ""}},
                      runtime);
    return true;
}

} // namespace quorl
