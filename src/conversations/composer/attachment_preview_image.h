#pragma once

#include <QImage>

#include <optional>

namespace quorl {

struct ConversationAttachment;

// An image attachment decoded with its orientation applied and its longest
// side at most 1,600 pixels; none for other attachments and for bytes that
// do not decode. Decoded anew on every call.
std::optional<QImage> previewImage(const ConversationAttachment &attachment);

} // namespace quorl
