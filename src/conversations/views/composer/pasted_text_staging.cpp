#include "conversations/views/composer/pasted_text_staging.h"

#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "conversations/composer/conversation_attachment.h"
#include "core/processes/background_work.h"
#include "core/quorl_error.h"

#include <QMimeData>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {
namespace {

QCoro::Task<void> stagePastedText(QPointer<ConversationRuntime> runtime, QString text,
                                  std::filesystem::path folder)
{
    auto staged = std::make_shared<std::optional<ConversationAttachment>>();
    std::optional<std::string> failure;
    // A named task: g++ 12 destroys the temporaries of a co_await expression
    // twice when they capture the frame's values.
    std::function<void()> writing = [staged, text = std::move(text), folder] {
        *staged = ConversationAttachment::stage("Pasted text.txt", "text/plain", text.toUtf8(), folder);
    };
    QCoro::Task<void> write = runInBackground(std::move(writing));
    try {
        co_await std::move(write);
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    if (!runtime)
        co_return;
    if (failure) {
        runtime->setError(std::move(failure));
    } else {
        auto attachments = runtime->stagedAttachments();
        attachments.push_back(std::move(**staged));
        runtime->setStagedAttachments(std::move(attachments));
    }
    runtime->setStagingAttachments(runtime->stagingAttachments() - 1);
}

} // namespace

bool stageLongPastedText(AppModel &model, const QMimeData &content, ConversationRuntime &runtime)
{
    if (!content.hasText())
        return false;
    QString text = content.text();
    if (text.size() <= longestTextPastedInline)
        return false;
    runtime.setStagingAttachments(runtime.stagingAttachments() + 1);
    startDetached(stagePastedText(QPointer<ConversationRuntime>(&runtime), std::move(text),
                                  model.attachmentsDirectory()));
    return true;
}

} // namespace quorl
