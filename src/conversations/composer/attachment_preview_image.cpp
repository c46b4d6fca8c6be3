#include "conversations/composer/attachment_preview_image.h"

#include "conversations/composer/conversation_attachment.h"

#include <QBuffer>
#include <QImageReader>

namespace quorl {

std::optional<QImage> previewImage(const ConversationAttachment &attachment)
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
    if (reader.transformation() & QImageIOHandler::TransformationRotate90)
        size.transpose();
    if (size.isValid() && std::max(size.width(), size.height()) > longestSide) {
        QSize scaled = size.scaled(longestSide, longestSide, Qt::KeepAspectRatio);
        if (reader.transformation() & QImageIOHandler::TransformationRotate90)
            scaled.transpose();
        reader.setScaledSize(scaled);
    }
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

} // namespace quorl
