#include "conversations/composer/attachment_preview_image.h"

#include "conversations/composer/conversation_attachment.h"

#include <QBuffer>
#include <QImageReader>
#include <QXmlStreamReader>

namespace quorl {
namespace {

// The decoder of the attachment's own type, never one guessed from its
// bytes: a file named .png that holds an SVG document would otherwise be
// drawn by the SVG reader, shown as if it were the PNG the agent is told it
// is.
QByteArray previewDecoderFormat(const std::string &mediaType)
{
    const QList<QByteArray> formats = QImageReader::imageFormatsForMimeType(QByteArray::fromStdString(mediaType));
    return formats.isEmpty() ? QByteArray() : formats.front();
}

// The SVG reader opens every file an image element of the document names,
// and a FIFO among them holds the decoding thread for ever: such a document,
// or one that does not read as XML to its end, is not drawn. Pictures the
// document carries within it as data URLs are drawn.
bool svgDrawsNoFiles(const QByteArray &document)
{
    QXmlStreamReader reader(document);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != u"image")
            continue;
        for (const QXmlStreamAttribute &attribute : reader.attributes())
            if (attribute.name() == u"href" && !attribute.value().trimmed().startsWith(u"data:"))
                return false;
    }
    return !reader.hasError();
}

} // namespace

std::optional<QImage> previewImage(const ConversationAttachment &attachment)
{
    return previewImage(attachment, [](QSize size) { return size; });
}

std::optional<QImage> previewImage(const ConversationAttachment &attachment, const PreviewFit &fit)
{
    constexpr int longestSide = 1'600;
    if (!attachment.isImage())
        return std::nullopt;
    const QByteArray format = previewDecoderFormat(attachment.mediaType);
    if (format.isEmpty() || (format.startsWith("svg") && (format != "svg" || !svgDrawsNoFiles(attachment.data))))
        return std::nullopt;
    QBuffer buffer;
    buffer.setData(attachment.data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, format);
    reader.setAutoDetectImageFormat(false);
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
