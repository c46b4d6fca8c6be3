#include "conversations/composer/preview_decoding.h"

#include "core/processes/background_work.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <memory>

namespace quorl {
namespace {

QCoro::Task<void> decoding(QPointer<QObject> receiver, ConversationAttachment attachment, PreviewFit fit,
                           std::function<void(std::optional<QImage>)> arrived)
{
    auto decoded = std::make_shared<std::optional<QImage>>();
    auto job = runInBackground(
        [decoded, attachment = std::move(attachment), fit = std::move(fit)] { *decoded = previewImage(attachment, fit); });
    co_await std::move(job);
    if (receiver)
        arrived(std::move(*decoded));
}

} // namespace

void decodePreviewInBackground(QObject &receiver, ConversationAttachment attachment, PreviewFit fit,
                               std::function<void(std::optional<QImage>)> arrived)
{
    [[maybe_unused]] auto running = decoding(&receiver, std::move(attachment), std::move(fit), std::move(arrived));
}

} // namespace quorl
