#include "conversations/transcript/transcript_text_writer.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

#include <algorithm>

namespace quorl {
namespace {

bool hashedByTypeAlone(const QVariant &value)
{
    return value.metaType().id() >= QMetaType::User;
}

} // namespace

const char *const TranscriptTextWriter::cutNote = "Only the first 50,000 characters of this paragraph are shown.";

TranscriptTextWriter::TranscriptTextWriter(QTextDocument &document, qsizetype longestParagraph)
    : m_cursor(&document), m_longestParagraph(longestParagraph)
{
    m_cursor.movePosition(QTextCursor::End);
    // An earlier pass ended its last paragraph, unless it ended in a frame
    // or the document is new or emptied: then the last block is one Qt
    // made, or keeps the format of text that is gone.
    const QTextBlock last = m_cursor.block();
    if (document.isEmpty() || (last.length() == 1 && !last.blockFormat().hasProperty(writtenProperty)))
        m_state = State::fresh;
}

QTextCharFormat TranscriptTextWriter::marked(QTextCharFormat format) const
{
    for (const auto &[property, value] : m_marks)
        format.setProperty(property, value);
    return format;
}

namespace {

QTextBlockFormat fillerFormat()
{
    QTextBlockFormat none;
    none.setLineHeight(0, QTextBlockFormat::FixedHeight);
    none.setProperty(TranscriptTextWriter::fillerProperty, true);
    return none;
}

} // namespace

QTextBlockFormat TranscriptTextWriter::boxed(QTextBlockFormat paragraph)
{
    // The paragraph this one follows in the flow: the block being reused,
    // or the one a new block goes after.
    const QTextBlock previous = m_state == State::fresh ? m_cursor.block().previous() : m_cursor.block();
    std::vector<TranscriptBox> boxes;
    QMarginsF indent;
    bool opening = false;
    for (OpenBox &open : m_boxes) {
        boxes.push_back(open.box);
        if (open.tables != m_frames.size())
            continue;
        const QMarginsF insets = open.box.insets();
        indent.setLeft(indent.left() + insets.left());
        indent.setRight(indent.right() + insets.right());
        if (!open.started) {
            indent.setTop(indent.top() + insets.top());
            opening = true;
        }
        open.started = true;
    }
    setBoxes(paragraph, boxes);
    paragraph.setLeftMargin(paragraph.leftMargin() + indent.left());
    paragraph.setRightMargin(paragraph.rightMargin() + indent.right());
    // As in a frame, a box's first paragraph drops its own top margin.
    double top = (opening ? 0 : paragraph.topMargin()) + indent.top();
    // Qt lets two paragraphs share the larger of their margins; across a
    // box's edge that would put the edge inside the other paragraph's
    // margin, so there this paragraph keeps the other's margin as well.
    if (previous.isValid() && boxesKey(previous.blockFormat()) != boxesKey(paragraph))
        top += previous.blockFormat().bottomMargin();
    paragraph.setTopMargin(top);
    return paragraph;
}

void TranscriptTextWriter::beginParagraph(const QTextBlockFormat &style, const QTextCharFormat &chars)
{
    // A box's first paragraph keeps only the marks as its own character
    // format, as the first paragraph of a table cell does, so that the
    // format of its first text (a link, say) does not reach its line feed.
    const bool opensBox = std::any_of(m_boxes.begin(), m_boxes.end(), [&](const OpenBox &open) {
        return !open.started && open.tables == m_frames.size();
    });
    QTextCharFormat marks;
    for (const auto &[property, value] : m_marks)
        marks.setProperty(property, value);
    if (opensBox && m_state == State::fresh && m_cursor.position() == 0) {
        // Qt drops the top margin of a frame's first paragraph, which holds
        // a box's top insets; a paragraph of no height goes before it.
        QTextBlockFormat none = fillerFormat();
        none.setProperty(writtenProperty, true);
        m_cursor.setBlockFormat(none);
        m_state = State::ended;
    }
    QTextBlockFormat paragraph = style;
    paragraph.setProperty(writtenProperty, true);
    paragraph = boxed(paragraph);
    if (m_state == State::fresh) {
        m_cursor.setBlockFormat(paragraph);
        // Elsewhere a fresh block's character format is a table's cell or
        // end, which keeps its own and only takes the marks.
        if (m_cursor.position() == 0 && !opensBox)
            m_cursor.setBlockCharFormat(chars);
        else if (!m_marks.empty())
            m_cursor.mergeBlockCharFormat(marks);
    } else if (m_state == State::ended) {
        m_cursor.insertBlock(paragraph, opensBox ? marks : chars);
    }
    m_state = State::open;
    m_paragraphLength = 0;
    m_paragraphCut = false;
}

void TranscriptTextWriter::insertInParagraph(QStringView text, const QTextCharFormat &format)
{
    if (m_paragraphCut)
        return;
    const qsizetype room = m_longestParagraph - m_paragraphLength;
    if (text.size() <= room) {
        m_cursor.insertText(text.toString(), format);
        m_paragraphLength += text.size();
        return;
    }
    // Qt lays a paragraph out whole each time the text's width changes,
    // and one of megabytes (a minified file, a log line) held the window
    // for a minute; past the limit it is cut, and says so.
    const qsizetype kept = room > 0 && text.at(room - 1).isHighSurrogate() ? room - 1 : room;
    m_cursor.insertText(text.left(kept).toString(), format);
    QTextCharFormat note = format;
    note.setAnchor(false);
    note.clearProperty(QTextFormat::AnchorHref);
    m_cursor.insertText(QChar(QChar::LineSeparator) + QString::fromLatin1(cutNote), note);
    m_paragraphCut = true;
}

void TranscriptTextWriter::append(const QString &text, const QTextCharFormat &chars, const QTextBlockFormat &paragraph)
{
    const QTextCharFormat format = marked(chars);
    qsizetype start = 0;
    while (start <= text.size()) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), start);
        const qsizetype stop = end < 0 ? text.size() : end;
        if (stop > start || end >= 0) {
            if (m_state != State::open)
                beginParagraph(paragraph, format);
            if (stop > start)
                insertInParagraph(QStringView(text).mid(start, stop - start), format);
        }
        if (end < 0)
            break;
        m_state = State::ended;
        start = end + 1;
    }
}

void TranscriptTextWriter::appendObject(const QTextCharFormat &object, const QTextBlockFormat &paragraph)
{
    QTextCharFormat format = marked(object);
    format.setProperty(markKeyProperty, position());
    if (m_state != State::open)
        beginParagraph(paragraph, format);
    const QChar replacement(QChar::ObjectReplacementCharacter);
    insertInParagraph(QStringView(&replacement, 1), format);
}

void TranscriptTextWriter::collapseFresh()
{
    if (m_state != State::fresh)
        return;
    QTextBlockFormat none = fillerFormat();
    // Inside a box the block is the box's own, which a later pass must not
    // take for a fresh one.
    if (!m_boxes.empty())
        none.setProperty(writtenProperty, true);
    m_cursor.setBlockFormat(boxed(none));
}

void TranscriptTextWriter::finish()
{
    collapseFresh();
}

void TranscriptTextWriter::enterBox(const RoundedTextBlock &box)
{
    enterBox(TranscriptBox::of(box, {}));
}

void TranscriptTextWriter::enterBox(const TranscriptDividerBlock &box)
{
    enterBox(TranscriptBox::of(box, {}));
}

void TranscriptTextWriter::enterBox(TranscriptBox box)
{
    // A box begins a paragraph of its own.
    if (m_state == State::open)
        m_state = State::ended;
    box.id = QString::number(position()) + QLatin1Char('d') + QString::number(m_boxes.size());
    m_boxes.push_back({std::move(box), false, m_frames.size()});
}

void TranscriptTextWriter::exitBox()
{
    if (m_boxes.empty())
        return;
    if (!m_boxes.back().started) {
        // An empty box still shows, around a paragraph of no height.
        beginParagraph(fillerFormat(), QTextCharFormat());
    } else {
        // The block Qt left after a table closing the box is its last.
        collapseFresh();
    }
    // As in a frame, a box's last paragraph drops its own bottom margin;
    // the boxes closing there after it add theirs.
    QTextBlockFormat last = m_cursor.blockFormat();
    const int closing = m_cursor.block().position();
    const double kept = closing == m_closedAt ? last.bottomMargin() : 0;
    last.setBottomMargin(kept + m_boxes.back().box.insets().bottom());
    m_cursor.setBlockFormat(last);
    m_closedAt = closing;
    m_boxes.pop_back();
    m_state = State::ended;
}

QTextTable *TranscriptTextWriter::enterTable(int rows, int columns, const QTextTableFormat &format)
{
    // A box opening with a table starts with a paragraph of no height, so
    // that it has a first paragraph to hold its top.
    const bool unstarted = std::any_of(m_boxes.begin(), m_boxes.end(), [&](const OpenBox &open) {
        return !open.started && open.tables == m_frames.size();
    });
    if (unstarted && m_state != State::fresh) {
        beginParagraph(fillerFormat(), QTextCharFormat());
        m_state = State::ended;
    }
    collapseFresh();
    QTextTableFormat indented = format;
    for (const OpenBox &open : m_boxes) {
        if (open.tables != m_frames.size())
            continue;
        const QMarginsF insets = open.box.insets();
        indented.setLeftMargin(indented.leftMargin() + insets.left());
        indented.setRightMargin(indented.rightMargin() + insets.right());
    }
    QTextTable *table = m_cursor.insertTable(rows, columns, indented);
    m_frames.push_back(table);
    return table;
}

void TranscriptTextWriter::enterCell(QTextTable &table, int row, int column)
{
    m_cursor = table.cellAt(row, column).firstCursorPosition();
    m_state = State::fresh;
}

void TranscriptTextWriter::exitCell()
{
    collapseFresh();
}

void TranscriptTextWriter::exitTable(QTextTable &table)
{
    m_frames.pop_back();
    m_cursor.setPosition(table.lastPosition() + 1);
    m_state = State::fresh;
}

void TranscriptTextWriter::pushMark(int property, const QVariant &value)
{
    m_marks.emplace_back(property, value);
    if (hashedByTypeAlone(value))
        m_marks.emplace_back(markKeyProperty, position());
}

void TranscriptTextWriter::popMark()
{
    if (m_marks.back().first == markKeyProperty)
        m_marks.pop_back();
    m_marks.pop_back();
}

void TranscriptTextWriter::setMark(QTextCharFormat &format, int property, const QVariant &value) const
{
    format.setProperty(property, value);
    if (hashedByTypeAlone(value))
        format.setProperty(markKeyProperty, position());
}

void TranscriptTextWriter::clearMark(QTextCharFormat &format, int property)
{
    format.clearProperty(property);
    format.clearProperty(markKeyProperty);
}

} // namespace quorl
