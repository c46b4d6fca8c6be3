#pragma once

#include <QImage>
#include <QSize>

#include <functional>
#include <optional>

namespace quorl {

struct ConversationAttachment;

// The size to decode an image to, given its own size with its orientation
// applied, cut to 1,600 pixels on its longer side first.
using PreviewFit = std::function<QSize(QSize)>;

// An image attachment decoded with its orientation applied and its longest
// side at most 1,600 pixels; none for other attachments, for bytes that do
// not decode as the type the attachment names and for an SVG document that
// names files to draw. Decoded anew on every call.
std::optional<QImage> previewImage(const ConversationAttachment &attachment);

// The same decoded straight to the size `fit` gives, which a JPEG reader
// does at a fraction of the cost of decoding it whole. Any thread.
std::optional<QImage> previewImage(const ConversationAttachment &attachment, const PreviewFit &fit);

} // namespace quorl
