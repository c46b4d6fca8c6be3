#pragma once

#include "conversations/composer/attachment_preview_image.h"
#include "conversations/composer/conversation_attachment.h"

#include <QImage>

#include <functional>
#include <optional>

class QObject;

namespace quorl {

// Decodes the attachment's preview image, fitted by `fit`, on the shared
// pool and hands it to `arrived` on the main thread, unless `receiver` went
// meanwhile: a photo of 5,000 × 5,000 pixels takes over half a second to
// decode, which the window must not wait for. `arrived` reaches nothing but
// `receiver` and what it owns. None arrives for bytes that do not decode.
void decodePreviewInBackground(QObject &receiver, ConversationAttachment attachment, PreviewFit fit,
                               std::function<void(std::optional<QImage>)> arrived);

} // namespace quorl
