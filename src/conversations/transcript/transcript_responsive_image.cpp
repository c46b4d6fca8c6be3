#include "conversations/transcript/transcript_responsive_image.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <limits>

namespace quorl {
namespace {

enum Property {
    imageProperty = QTextFormat::UserProperty + 0x5400,
    boundsProperty,
};

double frameInsets(const QTextFrameFormat &format)
{
    return format.leftMargin() + format.rightMargin() + 2 * format.border() + 2 * format.padding();
}

} // namespace

void TranscriptResponsiveImage::install(QTextDocument &document)
{
    QAbstractTextDocumentLayout *layout = document.documentLayout();
    if (layout->handlerForObject(objectType))
        return;
    layout->registerHandler(objectType, new TranscriptResponsiveImage(&document));
}

QTextCharFormat TranscriptResponsiveImage::format(const QImage &image, QSizeF bounds)
{
    QTextCharFormat format;
    format.setObjectType(objectType);
    format.setProperty(imageProperty, image);
    format.setProperty(boundsProperty, bounds);
    return format;
}

QSizeF TranscriptResponsiveImage::bounds(const QTextFormat &format)
{
    return format.property(boundsProperty).toSizeF();
}

QImage TranscriptResponsiveImage::image(const QTextFormat &format)
{
    return format.property(imageProperty).value<QImage>();
}

QSizeF TranscriptResponsiveImage::fitted(QSizeF bounds, double available)
{
    const double scale = std::min(1.0, std::max(available, 1.0) / std::max(bounds.width(), 1.0));
    return bounds * scale;
}

double TranscriptResponsiveImage::availableWidth(const QTextDocument &document, int position)
{
    // Without a text width Qt lays lines out unbounded, so nothing narrows
    // a picture; asking for the ideal width instead would lay the document
    // out again from inside its own layout, without end.
    if (document.textWidth() < 0)
        return std::numeric_limits<double>::infinity();
    double width = document.textWidth();
    width -= 2 * document.documentMargin();
    // A cursor made on the block, not moved there: moving asks the layout
    // for the line, which is being laid out when this is asked.
    const QTextBlock block = document.findBlock(position);
    QTextCursor cursor(block);
    std::vector<QTextFrame *> chain;
    for (QTextFrame *frame = cursor.currentFrame(); frame && frame != document.rootFrame(); frame = frame->parentFrame())
        chain.push_back(frame);
    // Outermost first: each frame takes its insets from what its parent left.
    for (auto frame = chain.rbegin(); frame != chain.rend(); ++frame) {
        width -= frameInsets((*frame)->frameFormat());
        if (auto *table = qobject_cast<QTextTable *>(*frame)) {
            const QTextTableCell cell = table->cellAt(position);
            const QTextTableCellFormat format = cell.format().toTableCellFormat();
            width = width / std::max(1, table->columns()) - format.leftPadding() - format.rightPadding();
        }
    }
    const QTextBlockFormat format = block.blockFormat();
    return width - format.leftMargin() - format.rightMargin();
}

QSizeF TranscriptResponsiveImage::intrinsicSize(QTextDocument *document, int position, const QTextFormat &format)
{
    return fitted(bounds(format), availableWidth(*document, position));
}

void TranscriptResponsiveImage::drawObject(QPainter *painter, const QRectF &rect, QTextDocument *, int,
                                           const QTextFormat &format)
{
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(rect, image(format));
    painter->restore();
}

} // namespace quorl
