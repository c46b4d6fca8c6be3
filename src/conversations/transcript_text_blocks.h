#pragma once

#include <QColor>
#include <QMarginsF>

#include <optional>

class QPainter;
class QRectF;
class QTextDocument;
class QTextTableCellFormat;
class QTextTableFormat;

namespace quorl {

// The frames of a transcript's text are one-cell tables (the one Qt frame
// with padding per edge) that Qt draws without background or border, since
// it draws square frames only; paintTranscriptBlocks draws them from the
// values these carry on the table's format.

// A frame with rounded corners: filled in its background and stroked in
// its border colour.
struct RoundedTextBlock {
    double radius = 9;
    QColor background = Qt::transparent;
    QColor border = Qt::transparent;
    // Room kept inside the margins for the border, on every edge.
    double borderWidth = 0;
    QMarginsF padding;
    QMarginsF margins;

    static std::optional<RoundedTextBlock> of(const QTextTableFormat &format);
};

// A rule across the frame's middle with a gap for a centred label.
struct TranscriptDividerBlock {
    double labelWidth = 0;
    QColor border = Qt::transparent;
    QMarginsF padding;

    static std::optional<TranscriptDividerBlock> of(const QTextTableFormat &format);
};

// The table and cell formats that carry a block.
QTextTableFormat frameFormat(const RoundedTextBlock &block);
QTextTableFormat frameFormat(const TranscriptDividerBlock &block);
QTextTableCellFormat cellFormat(const RoundedTextBlock &block);
QTextTableCellFormat cellFormat(const TranscriptDividerBlock &block);

// Draws the backgrounds and borders of every block frame of the document
// that meets `exposed`, in document coordinates, outer frames first so the
// inner ones lie on top. The document's own drawing comes after.
void paintTranscriptBlocks(QPainter &painter, const QTextDocument &document, const QRectF &exposed);

} // namespace quorl
