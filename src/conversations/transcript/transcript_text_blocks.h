#pragma once

#include <QColor>
#include <QMarginsF>
#include <QString>

#include <optional>
#include <vector>

class QPainter;
class QRectF;
class QTextBlock;
class QTextBlockFormat;
class QTextDocument;

namespace quorl {

// The boxes of a transcript's text (message cards, code blocks, notices)
// are no Qt frames: a document re-scans its whole frame tree after any
// edit that adds or removes a frame, which makes every append to a long
// transcript cost as much as its length. A box is a run of paragraphs that
// carry it on their formats instead: they are indented by its margins,
// border and padding, and paintTranscriptBlocks draws its background and
// border around them.

// A box with rounded corners: filled in its background and stroked in its
// border colour.
struct RoundedTextBlock {
    double radius = 9;
    QColor background = Qt::transparent;
    QColor border = Qt::transparent;
    // Room kept inside the margins for the border, on every edge.
    double borderWidth = 0;
    QMarginsF padding;
    QMarginsF margins;
};

// A rule across the box's middle with a gap for a centred label.
struct TranscriptDividerBlock {
    double labelWidth = 0;
    QColor border = Qt::transparent;
    QMarginsF padding;
};

// One box as its paragraphs carry it.
struct TranscriptBox {
    enum class Kind { rounded, divider };
    Kind kind = Kind::rounded;
    // Tells apart two boxes that look alike and follow each other.
    QString id;
    double radius = 0;
    QColor background = Qt::transparent;
    QColor border = Qt::transparent;
    double borderWidth = 0;
    QMarginsF padding;
    QMarginsF margins;
    double labelWidth = 0;

    static TranscriptBox of(const RoundedTextBlock &block, QString id);
    static TranscriptBox of(const TranscriptDividerBlock &block, QString id);
    std::optional<RoundedTextBlock> rounded() const;
    std::optional<TranscriptDividerBlock> divider() const;

    // What the box adds on each edge around its paragraphs, outside in.
    QMarginsF insets() const;
    bool operator==(const TranscriptBox &) const = default;
};

// The boxes a paragraph lies in, outermost first; none outside every box.
std::vector<TranscriptBox> boxesOf(const QTextBlock &block);
std::vector<TranscriptBox> boxesOf(const QTextBlockFormat &format);
// The formats' key for them; paragraphs of one box share it.
QString boxesKey(const QTextBlockFormat &format);
void setBoxes(QTextBlockFormat &format, const std::vector<TranscriptBox> &boxes);

// The paragraphs of one box, and where the box is drawn.
struct TranscriptBoxSpan {
    TranscriptBox box;
    int depth = 0;
    int firstPosition = 0;
    int lastPosition = 0;
};
// The box at `depth` (outermost 0) around the paragraph at `position`, or
// the innermost one when depth is negative; its paragraphs are looked for
// between `from` and `to` only.
std::optional<TranscriptBoxSpan> boxAround(const QTextDocument &document, int position, int depth, int from = 0,
                                           int to = -1);
// The outermost box of the first paragraph between `from` and `to` that
// lies in one, its paragraphs looked for there only.
std::optional<TranscriptBoxSpan> firstBoxWithin(const QTextDocument &document, int from, int to);
// The box's outline in document coordinates, inside its margins.
std::optional<QRectF> boxRect(const QTextDocument &document, const TranscriptBoxSpan &span);

// Takes the outermost box away from every paragraph that lies in it, with
// the indents it gave them, leaving the inner boxes as they were.
void dropOutermostBox(QTextDocument &document);
// For an export that knows Qt's frames but not these boxes (HTML): turns
// every rounded box into a frame around its paragraphs, with the box's
// colours, border, padding and margins in place of the indents it gave
// them. A divider's rule is left out.
void turnBoxesIntoFrames(QTextDocument &document);

// Draws the backgrounds and borders of every box of the document that
// meets `exposed`, in document coordinates, outer boxes first so the
// inner ones lie on top. The document's own drawing comes after.
void paintTranscriptBlocks(QPainter &painter, const QTextDocument &document, const QRectF &exposed);

} // namespace quorl
