#include "conversations/transcript_text_blocks.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>

namespace quorl {
namespace {

enum class BlockKind { rounded = 1, divider };

enum Property {
    kindProperty = QTextFormat::UserProperty + 0x5200,
    radiusProperty,
    labelWidthProperty,
    backgroundProperty,
    borderProperty,
};

QTextTableFormat oneCellTable(BlockKind kind, const QMarginsF &margins)
{
    QTextTableFormat format;
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    format.setColumns(1);
    format.setBorder(0);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_None);
    format.setCellSpacing(0);
    format.setCellPadding(0);
    format.setPadding(0);
    format.setLeftMargin(margins.left());
    format.setRightMargin(margins.right());
    format.setTopMargin(margins.top());
    format.setBottomMargin(margins.bottom());
    format.setProperty(kindProperty, int(kind));
    return format;
}

QTextTableCellFormat paddedCell(const QMarginsF &padding, double border)
{
    QTextTableCellFormat format;
    format.setLeftPadding(padding.left() + border);
    format.setRightPadding(padding.right() + border);
    format.setTopPadding(padding.top() + border);
    format.setBottomPadding(padding.bottom() + border);
    return format;
}

BlockKind kindOf(const QTextTableFormat &format)
{
    return BlockKind(format.intProperty(kindProperty));
}

QMarginsF marginsOf(const QTextFrameFormat &format)
{
    return {format.leftMargin(), format.topMargin(), format.rightMargin(), format.bottomMargin()};
}

// Qt's bounds of a frame start inside its margins but span them too.
QRectF inside(const QRectF &frame, const QMarginsF &margins)
{
    return QRectF(frame.left(), frame.top(), std::max(0.0, frame.width() - margins.left() - margins.right()),
                  std::max(0.0, frame.height() - margins.top() - margins.bottom()));
}

void paintRounded(QPainter &painter, const RoundedTextBlock &block, const QRectF &frame)
{
    const QRectF drawn = inside(frame, block.margins).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(drawn, block.radius, block.radius);
    if (block.background.alpha() > 0)
        painter.fillPath(path, block.background);
    if (block.border.alpha() > 0)
        painter.strokePath(path, QPen(block.border, 0.75));
}

void paintDivider(QPainter &painter, const TranscriptDividerBlock &block, const QRectF &frame)
{
    if (frame.width() <= block.labelWidth + 48 || block.border.alpha() == 0)
        return;
    const double middle = frame.center().x();
    const double y = frame.center().y();
    const double gap = block.labelWidth / 2 + 12;
    painter.setPen(QPen(block.border, 0.75));
    painter.drawLine(QPointF(frame.left() + 12, y), QPointF(middle - gap, y));
    painter.drawLine(QPointF(middle + gap, y), QPointF(frame.right() - 12, y));
}

// Qt places a table's bounds at its first cell's content; a block's one
// cell starts at its padding, as the table has no border.
QRectF paintedBounds(const QAbstractTextDocumentLayout &layout, QTextFrame *frame)
{
    QRectF bounds = layout.frameBoundingRect(frame);
    if (auto *table = qobject_cast<QTextTable *>(frame)) {
        const QTextTableCellFormat cell = table->cellAt(0, 0).format().toTableCellFormat();
        bounds.translate(-cell.leftPadding(), -cell.topPadding());
    }
    return bounds;
}

void paintFrames(QPainter &painter, const QAbstractTextDocumentLayout &layout, const QTextFrame &parent,
                 const QRectF &exposed)
{
    // Sibling frames follow each other down the page, so the exposed ones
    // are a run found by halving: a paint touches what it shows, not every
    // entry of a long transcript.
    const QList<QTextFrame *> frames = parent.childFrames();
    auto frame = std::partition_point(frames.begin(), frames.end(), [&](QTextFrame *each) {
        return paintedBounds(layout, each).bottom() < exposed.top();
    });
    for (; frame != frames.end(); ++frame) {
        const QRectF bounds = paintedBounds(layout, *frame);
        if (bounds.top() > exposed.bottom())
            break;
        if (auto *table = qobject_cast<QTextTable *>(*frame)) {
            const QTextTableFormat format = table->format();
            if (const auto rounded = RoundedTextBlock::of(format))
                paintRounded(painter, *rounded, bounds);
            else if (const auto divider = TranscriptDividerBlock::of(format))
                paintDivider(painter, *divider, bounds);
        }
        paintFrames(painter, layout, **frame, exposed);
    }
}

} // namespace

std::optional<RoundedTextBlock> RoundedTextBlock::of(const QTextTableFormat &format)
{
    if (kindOf(format) != BlockKind::rounded)
        return std::nullopt;
    RoundedTextBlock block;
    block.radius = format.doubleProperty(radiusProperty);
    block.background = format.colorProperty(backgroundProperty);
    block.border = format.colorProperty(borderProperty);
    block.margins = marginsOf(format);
    return block;
}

std::optional<TranscriptDividerBlock> TranscriptDividerBlock::of(const QTextTableFormat &format)
{
    if (kindOf(format) != BlockKind::divider)
        return std::nullopt;
    TranscriptDividerBlock block;
    block.labelWidth = format.doubleProperty(labelWidthProperty);
    block.border = format.colorProperty(borderProperty);
    return block;
}

QTextTableFormat frameFormat(const RoundedTextBlock &block)
{
    QTextTableFormat format = oneCellTable(BlockKind::rounded, block.margins);
    format.setProperty(radiusProperty, block.radius);
    format.setProperty(backgroundProperty, block.background);
    format.setProperty(borderProperty, block.border);
    return format;
}

QTextTableFormat frameFormat(const TranscriptDividerBlock &block)
{
    QTextTableFormat format = oneCellTable(BlockKind::divider, {});
    format.setProperty(labelWidthProperty, block.labelWidth);
    format.setProperty(borderProperty, block.border);
    return format;
}

QTextTableCellFormat cellFormat(const RoundedTextBlock &block)
{
    return paddedCell(block.padding, block.borderWidth);
}

QTextTableCellFormat cellFormat(const TranscriptDividerBlock &block)
{
    return paddedCell(block.padding, 0);
}

void paintTranscriptBlocks(QPainter &painter, const QTextDocument &document, const QRectF &exposed)
{
    const QAbstractTextDocumentLayout *layout = document.documentLayout();
    if (!layout)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintFrames(painter, *layout, *document.rootFrame(), exposed);
    painter.restore();
}

} // namespace quorl
