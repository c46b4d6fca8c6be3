#include "conversations/transcript/transcript_text_blocks.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextTable>

#include <algorithm>

namespace quorl {
namespace {

// A paragraph's boxes as one string, each box's fields joined by commas
// and ended by a semicolon, outermost first: a string hashes by its value
// in Qt's format collection, and a paragraph lies in a box exactly when
// its key starts with the keys of that box and the boxes around it.
constexpr int boxesProperty = QTextFormat::UserProperty + 0x5210;

QString number(double value)
{
    return QString::number(value, 'g', 12);
}

// Sixteen bits a channel: a colour's alpha of 0.1 must come back as it was.
QString colourText(const QColor &colour)
{
    return QString::number(quint64(colour.rgba64()), 16);
}

QColor colourOf(QStringView text)
{
    return QColor(QRgba64::fromRgba64(text.toULongLong(nullptr, 16)));
}

QString encoded(const TranscriptBox &box)
{
    const QMarginsF &p = box.padding;
    const QMarginsF &m = box.margins;
    const QStringList fields{box.kind == TranscriptBox::Kind::rounded ? QStringLiteral("r") : QStringLiteral("d"),
                             box.id,
                             number(box.radius),
                             colourText(box.background),
                             colourText(box.border),
                             number(box.borderWidth),
                             number(p.left()),
                             number(p.top()),
                             number(p.right()),
                             number(p.bottom()),
                             number(m.left()),
                             number(m.top()),
                             number(m.right()),
                             number(m.bottom()),
                             number(box.labelWidth)};
    return fields.join(QLatin1Char(',')) + QLatin1Char(';');
}

std::optional<TranscriptBox> decoded(QStringView text)
{
    const QList<QStringView> fields = text.split(QLatin1Char(','));
    if (fields.size() != 15)
        return std::nullopt;
    TranscriptBox box;
    box.kind = fields[0] == QLatin1String("d") ? TranscriptBox::Kind::divider : TranscriptBox::Kind::rounded;
    box.id = fields[1].toString();
    box.radius = fields[2].toDouble();
    box.background = colourOf(fields[3]);
    box.border = colourOf(fields[4]);
    box.borderWidth = fields[5].toDouble();
    box.padding = QMarginsF(fields[6].toDouble(), fields[7].toDouble(), fields[8].toDouble(), fields[9].toDouble());
    box.margins = QMarginsF(fields[10].toDouble(), fields[11].toDouble(), fields[12].toDouble(),
                            fields[13].toDouble());
    box.labelWidth = fields[14].toDouble();
    return box;
}

// Where each box's key ends in a paragraph's key: prefix lengths, outermost
// first.
std::vector<qsizetype> keyEnds(const QString &key)
{
    std::vector<qsizetype> ends;
    for (qsizetype at = key.indexOf(QLatin1Char(';')); at >= 0; at = key.indexOf(QLatin1Char(';'), at + 1))
        ends.push_back(at + 1);
    return ends;
}

QString keyOf(const QTextBlock &block)
{
    return block.isValid() ? boxesKey(block.blockFormat()) : QString();
}

// How many boxes, from the outside, two paragraphs share.
std::size_t sharedDepth(const QString &one, const QString &other)
{
    const std::vector<qsizetype> ends = keyEnds(one);
    std::size_t depth = 0;
    while (depth < ends.size() && other.size() >= ends[depth]
           && QStringView(other).left(ends[depth]) == QStringView(one).left(ends[depth]))
        ++depth;
    return depth;
}

double insetSum(const std::vector<TranscriptBox> &boxes, std::size_t from, std::size_t to,
                double (QMarginsF::*edge)() const)
{
    double sum = 0;
    for (std::size_t index = from; index < to && index < boxes.size(); ++index)
        sum += (boxes[index].insets().*edge)();
    return sum;
}

// Where Qt's flow leaves a paragraph's last line: its lines as their line
// height lays them out, which a fixed height of 0 makes nothing at all.
double textBottom(const QTextDocument &document, const QTextBlock &block)
{
    const QRectF rect = document.documentLayout()->blockBoundingRect(block);
    const QTextLayout *layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return rect.bottom();
    const QTextBlockFormat format = block.blockFormat();
    double height = 0;
    for (int index = 0; index < layout->lineCount(); ++index)
        height += format.lineHeight(layout->lineAt(index).height(), 1.0);
    return rect.top() + height;
}

// The root's content edges: the document's width inside its own margins.
std::pair<double, double> contentEdges(const QTextDocument &document)
{
    const QTextFrame *root = document.rootFrame();
    const QTextFrameFormat format = root->frameFormat();
    const QRectF bounds = document.documentLayout()->frameBoundingRect(const_cast<QTextFrame *>(root));
    const double border = format.border();
    return {bounds.left() + format.leftMargin() + border + format.padding(),
            bounds.right() - format.rightMargin() - border - format.padding()};
}

void paintRounded(QPainter &painter, const RoundedTextBlock &block, const QRectF &outline)
{
    const QRectF drawn = outline.adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(drawn, block.radius, block.radius);
    if (block.background.alpha() > 0)
        painter.fillPath(path, block.background);
    if (block.border.alpha() > 0)
        painter.strokePath(path, QPen(block.border, 0.75));
}

void paintDivider(QPainter &painter, const TranscriptDividerBlock &block, const QRectF &outline)
{
    if (outline.width() <= block.labelWidth + 48 || block.border.alpha() == 0)
        return;
    const double middle = outline.center().x();
    const double y = outline.center().y();
    const double gap = block.labelWidth / 2 + 12;
    painter.setPen(QPen(block.border, 0.75));
    painter.drawLine(QPointF(outline.left() + 12, y), QPointF(middle - gap, y));
    painter.drawLine(QPointF(middle + gap, y), QPointF(outline.right() - 12, y));
}

// The first paragraph whose box may reach below `top`, found by halving:
// paragraphs follow each other down the page, so a paint touches what it
// shows, not every paragraph of a long transcript.
QTextBlock firstBlockReaching(const QTextDocument &document, double top)
{
    const QAbstractTextDocumentLayout &layout = *document.documentLayout();
    int low = 0;
    int high = document.blockCount();
    while (low < high) {
        const int middle = (low + high) / 2;
        if (layout.blockBoundingRect(document.findBlockByNumber(middle)).bottom() < top)
            low = middle + 1;
        else
            high = middle;
    }
    return document.findBlockByNumber(std::max(0, low - 1));
}

} // namespace

TranscriptBox TranscriptBox::of(const RoundedTextBlock &block, QString id)
{
    TranscriptBox box;
    box.kind = Kind::rounded;
    box.id = std::move(id);
    box.radius = block.radius;
    box.background = block.background;
    box.border = block.border;
    box.borderWidth = block.borderWidth;
    box.padding = block.padding;
    box.margins = block.margins;
    return box;
}

TranscriptBox TranscriptBox::of(const TranscriptDividerBlock &block, QString id)
{
    TranscriptBox box;
    box.kind = Kind::divider;
    box.id = std::move(id);
    box.border = block.border;
    box.padding = block.padding;
    box.labelWidth = block.labelWidth;
    return box;
}

std::optional<RoundedTextBlock> TranscriptBox::rounded() const
{
    if (kind != Kind::rounded)
        return std::nullopt;
    return RoundedTextBlock{radius, background, border, borderWidth, padding, margins};
}

std::optional<TranscriptDividerBlock> TranscriptBox::divider() const
{
    if (kind != Kind::divider)
        return std::nullopt;
    return TranscriptDividerBlock{labelWidth, border, padding};
}

QMarginsF TranscriptBox::insets() const
{
    return margins + padding + QMarginsF(borderWidth, borderWidth, borderWidth, borderWidth);
}

QString boxesKey(const QTextBlockFormat &format)
{
    return format.stringProperty(boxesProperty);
}

std::vector<TranscriptBox> boxesOf(const QTextBlockFormat &format)
{
    const QString key = boxesKey(format);
    std::vector<TranscriptBox> boxes;
    qsizetype start = 0;
    for (const qsizetype end : keyEnds(key)) {
        if (auto box = decoded(QStringView(key).mid(start, end - start - 1)))
            boxes.push_back(std::move(*box));
        start = end;
    }
    return boxes;
}

std::vector<TranscriptBox> boxesOf(const QTextBlock &block)
{
    return block.isValid() ? boxesOf(block.blockFormat()) : std::vector<TranscriptBox>{};
}

void setBoxes(QTextBlockFormat &format, const std::vector<TranscriptBox> &boxes)
{
    if (boxes.empty()) {
        format.clearProperty(boxesProperty);
        return;
    }
    QString key;
    for (const TranscriptBox &box : boxes)
        key += encoded(box);
    format.setProperty(boxesProperty, key);
}

std::optional<TranscriptBoxSpan> boxAround(const QTextDocument &document, int position, int depth, int from, int to)
{
    QTextBlock block = document.findBlock(position);
    const QString key = keyOf(block);
    const std::vector<qsizetype> ends = keyEnds(key);
    if (ends.empty() || depth >= int(ends.size()))
        return std::nullopt;
    const std::size_t chosen = depth < 0 ? ends.size() - 1 : std::size_t(depth);
    const QStringView prefix = QStringView(key).left(ends[chosen]);
    const auto inside = [&](const QTextBlock &each) {
        return each.isValid() && each.position() >= from && (to < 0 || each.position() <= to)
               && keyOf(each).startsWith(prefix);
    };
    QTextBlock first = block;
    while (inside(first.previous()))
        first = first.previous();
    QTextBlock last = block;
    while (inside(last.next()))
        last = last.next();
    std::vector<TranscriptBox> boxes = boxesOf(block);
    if (boxes.size() <= chosen)
        return std::nullopt;
    return TranscriptBoxSpan{std::move(boxes[chosen]), int(chosen), first.position(), last.position()};
}

std::optional<TranscriptBoxSpan> firstBoxWithin(const QTextDocument &document, int from, int to)
{
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() <= to; block = block.next())
        if (auto span = boxAround(document, block.position(), 0, from, to))
            return span;
    return std::nullopt;
}

std::optional<QRectF> boxRect(const QTextDocument &document, const TranscriptBoxSpan &span)
{
    const QAbstractTextDocumentLayout *layout = document.documentLayout();
    if (!layout)
        return std::nullopt;
    const QTextBlock first = document.findBlock(span.firstPosition);
    const QTextBlock last = document.findBlock(span.lastPosition);
    const std::vector<TranscriptBox> firstBoxes = boxesOf(first);
    const std::vector<TranscriptBox> lastBoxes = boxesOf(last);
    const auto depth = std::size_t(span.depth);
    if (firstBoxes.size() <= depth || lastBoxes.size() <= depth)
        return std::nullopt;

    // Above: the paragraph's top margin holds, from the outside in, what
    // the paragraph before it keeps below itself (a box's edge must not
    // share Qt's collapsed margin with it), each box opening here, and the
    // paragraph's own margin.
    const QTextBlock before = first.previous();
    const std::size_t opened = sharedDepth(keyOf(first), keyOf(before));
    const double kept = before.isValid() && opened < firstBoxes.size() ? before.blockFormat().bottomMargin() : 0;
    // Qt drops the top margin of a frame's first paragraph.
    const double applied = before.isValid() ? first.blockFormat().topMargin() : 0;
    const double top = layout->blockBoundingRect(first).top() - applied + kept
                       + insetSum(firstBoxes, opened, depth, &QMarginsF::top) + firstBoxes[depth].margins.top();
    // Below: the paragraph's bottom margin holds its own, then each box
    // closing here from the inside out.
    const std::size_t closed = sharedDepth(keyOf(last), keyOf(last.next()));
    const double bottom = textBottom(document, last) + last.blockFormat().bottomMargin()
                          - insetSum(lastBoxes, closed, depth, &QMarginsF::bottom)
                          - lastBoxes[depth].margins.bottom();
    const auto [left, right] = contentEdges(document);
    const double x = left + insetSum(firstBoxes, 0, depth, &QMarginsF::left) + firstBoxes[depth].margins.left();
    const double end = right - insetSum(firstBoxes, 0, depth, &QMarginsF::right) - firstBoxes[depth].margins.right();
    if (end <= x || bottom <= top)
        return std::nullopt;
    return QRectF(QPointF(x, top), QPointF(end, bottom));
}

namespace {

// Takes the outermost box away from the paragraphs from `first` to `last`,
// with `taken` of the indents it gave them (to the tables among them too),
// leaving the inner boxes as they were.
void stripOutermostBox(const QTextBlock &first, const QTextBlock &last, const QMarginsF &taken)
{
    // Read before any paragraph changes: whether a paragraph opens or
    // closes the box depends on its neighbours' keys as they were written.
    std::vector<QTextBlock> blocks;
    std::vector<QString> keys;
    keys.push_back(keyOf(first.previous()));
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        blocks.push_back(block);
        keys.push_back(keyOf(block));
        if (block == last)
            break;
    }
    keys.push_back(keyOf(blocks.back().next()));
    std::vector<QTextTable *> tables;
    for (std::size_t index = 0; index < blocks.size(); ++index) {
        const QTextBlock &block = blocks[index];
        std::vector<TranscriptBox> boxes = boxesOf(block);
        if (boxes.empty())
            continue;
        const QString &key = keys[index + 1];
        const QMarginsF &insets = taken;
        QTextBlockFormat format = block.blockFormat();
        // Paragraphs in table cells took no indent: the table did.
        if (QTextTable *table = QTextCursor(block).currentTable()) {
            if (std::find(tables.begin(), tables.end(), table) == tables.end()) {
                tables.push_back(table);
                QTextTableFormat indented = table->format();
                indented.setLeftMargin(indented.leftMargin() - insets.left());
                indented.setRightMargin(indented.rightMargin() - insets.right());
                table->setFormat(indented);
            }
        } else {
            format.setLeftMargin(format.leftMargin() - insets.left());
            format.setRightMargin(format.rightMargin() - insets.right());
        }
        if (sharedDepth(key, keys[index]) == 0)
            format.setTopMargin(format.topMargin() - insets.top());
        if (sharedDepth(key, keys[index + 2]) == 0)
            format.setBottomMargin(format.bottomMargin() - insets.bottom());
        boxes.erase(boxes.begin());
        setBoxes(format, boxes);
        QTextCursor(block).setBlockFormat(format);
    }
}

// The frame of a box. Its padding stays with the paragraphs as their
// indents: HTML keeps a frame's border and background, not its padding.
QTextFrameFormat frameOf(const RoundedTextBlock &box)
{
    QTextFrameFormat frame;
    if (box.background.alpha() > 0)
        frame.setBackground(box.background);
    if (box.border.alpha() > 0 && box.borderWidth > 0) {
        frame.setBorder(box.borderWidth);
        frame.setBorderBrush(box.border);
        frame.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    }
    frame.setLeftMargin(box.margins.left());
    frame.setTopMargin(box.margins.top());
    frame.setRightMargin(box.margins.right());
    frame.setBottomMargin(box.margins.bottom());
    return frame;
}

} // namespace

void dropOutermostBox(QTextDocument &document)
{
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const std::optional<TranscriptBoxSpan> span = boxAround(document, block.position(), 0);
        if (!span)
            continue;
        const QTextBlock last = document.findBlock(span->lastPosition);
        stripOutermostBox(block, last, span->box.insets());
        block = last;
    }
    cursor.endEditBlock();
}

void turnBoxesIntoFrames(QTextDocument &document)
{
    QTextCursor cursor(&document);
    cursor.beginEditBlock();
    // Each pass takes one box from its paragraphs, so the boxes inside it
    // come next and go into frames inside its frame.
    for (QTextBlock block = document.begin(); block.isValid();) {
        const std::optional<TranscriptBoxSpan> span = boxAround(document, block.position(), 0);
        if (!span) {
            block = block.next();
            continue;
        }
        const QTextBlock last = document.findBlock(span->lastPosition);
        const std::optional<RoundedTextBlock> rounded = span->box.rounded();
        if (!rounded) {
            stripOutermostBox(block, last, span->box.insets());
            continue;
        }
        stripOutermostBox(block, last, span->box.insets() - span->box.padding);
        const QTextBlockFormat firstFormat = block.blockFormat();
        const QTextCharFormat firstChars = block.charFormat();
        QTextCursor around(&document);
        around.setPosition(span->firstPosition);
        around.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        QTextFrame *frame = around.insertFrame(frameOf(*rounded));
        if (!frame) {
            block = last.next();
            continue;
        }
        // Qt gives the frame's first paragraph a plain format and leaves an
        // empty paragraph with the old one before the frame: the first
        // takes its format back, and the empty one goes into the paragraph
        // before it, or becomes plain at the top of the text.
        QTextCursor inside = frame->firstCursorPosition();
        inside.setBlockFormat(firstFormat);
        inside.setBlockCharFormat(firstChars);
        const QTextBlock left = document.findBlock(frame->firstPosition() - 1);
        QTextCursor emptied(left);
        if (left.length() == 1 && left.previous().isValid()) {
            emptied.setPosition(left.position() - 1);
            emptied.setPosition(left.position(), QTextCursor::KeepAnchor);
            emptied.removeSelectedText();
        } else if (left.length() == 1) {
            emptied.setBlockFormat(QTextBlockFormat());
        }
        block = frame->firstCursorPosition().block();
    }
    cursor.endEditBlock();
}

void paintTranscriptBlocks(QPainter &painter, const QTextDocument &document, const QRectF &exposed)
{
    const QAbstractTextDocumentLayout *layout = document.documentLayout();
    if (!layout || document.isEmpty())
        return;
    QTextBlock block = firstBlockReaching(document, exposed.top());
    // A box that began above the exposed part is drawn whole.
    if (const auto outer = boxAround(document, block.position(), 0))
        block = document.findBlock(outer->firstPosition);

    struct Open {
        QString key;
        int first = 0;
        int last = 0;
    };
    std::vector<Open> open;
    std::vector<TranscriptBoxSpan> spans;
    const auto close = [&](std::size_t keep) {
        while (open.size() > keep) {
            const Open &ending = open.back();
            std::vector<TranscriptBox> boxes = boxesOf(document.findBlock(ending.first));
            const std::size_t depth = open.size() - 1;
            if (depth < boxes.size())
                spans.push_back({std::move(boxes[depth]), int(depth), ending.first, ending.last});
            open.pop_back();
        }
    };
    for (; block.isValid(); block = block.next()) {
        const QString key = keyOf(block);
        const std::vector<qsizetype> ends = keyEnds(key);
        std::size_t shared = 0;
        while (shared < open.size() && shared < ends.size() && open[shared].key == QStringView(key).left(ends[shared]))
            ++shared;
        close(shared);
        if (ends.empty() && layout->blockBoundingRect(block).top() > exposed.bottom())
            break;
        for (std::size_t depth = shared; depth < ends.size(); ++depth)
            open.push_back({key.left(ends[depth]), block.position(), block.position()});
        for (Open &each : open)
            each.last = block.position();
    }
    close(0);

    std::stable_sort(spans.begin(), spans.end(),
                     [](const TranscriptBoxSpan &one, const TranscriptBoxSpan &other) { return one.depth < other.depth; });
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    for (const TranscriptBoxSpan &span : spans) {
        const std::optional<QRectF> outline = boxRect(document, span);
        if (!outline || !outline->intersects(exposed))
            continue;
        if (const auto rounded = span.box.rounded())
            paintRounded(painter, *rounded, *outline);
        else if (const auto divider = span.box.divider())
            paintDivider(painter, *divider, *outline);
    }
    painter.restore();
}

} // namespace quorl
