#include "conversations/composer/preview_decoding.h"

#include "core/processes/background_work.h"

namespace quorl {

void decodePreviewInBackground(QObject &receiver, ConversationAttachment attachment, PreviewFit fit,
                               std::function<void(std::optional<QImage>)> arrived)
{
    deliverFromBackground<std::optional<QImage>>(
        receiver,
        [attachment = std::move(attachment), fit = std::move(fit)] { return previewImage(attachment, fit); },
        std::move(arrived));
}

} // namespace quorl
