#include "conversations/composer/attachment_preview_image.h"

#include "conversations/composer/conversation_attachment.h"

#include <QBuffer>
#include <QImageReader>

namespace quorl {

std::optional<QImage> previewImage(const ConversationAttachment &attachment)
{
    return previewImage(attachment, [](QSize size) { return size; });
}

std::optional<QImage> previewImage(const ConversationAttachment &attachment, const PreviewFit &fit)
{
    constexpr int longestSide = 1'600;
    if (!attachment.isImage())
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(attachment.data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    QSize size = reader.size();
    // The reader scales the image as stored, before it turns it upright.
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    if (turned)
        size.transpose();
    if (size.isValid()) {
        if (std::max(size.width(), size.height()) > longestSide)
            size = size.scaled(longestSide, longestSide, Qt::KeepAspectRatio);
        QSize scaled = fit(size);
        if (turned)
            scaled.transpose();
        if (scaled != reader.size() && !scaled.isEmpty())
            reader.setScaledSize(scaled);
    }
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace quorl
