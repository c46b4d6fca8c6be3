#include "conversations/transcript_text_writer.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextTable>

namespace quorl {
namespace {

bool hashedByTypeAlone(const QVariant &value)
{
    return value.metaType().id() >= QMetaType::User;
}

} // namespace

TranscriptTextWriter::TranscriptTextWriter(QTextDocument &document) : m_cursor(&document)
{
    m_cursor.movePosition(QTextCursor::End);
    // An earlier pass ended its last paragraph, unless it ended in a frame
    // or the document is new: then the last block is one Qt made.
    const QTextBlock last = m_cursor.block();
    if (last.length() == 1 && !last.blockFormat().hasProperty(writtenProperty))
        m_state = State::fresh;
}

QTextCharFormat TranscriptTextWriter::marked(QTextCharFormat format) const
{
    for (const auto &[property, value] : m_marks)
        format.setProperty(property, value);
    return format;
}

void TranscriptTextWriter::beginParagraph(const QTextBlockFormat &style, const QTextCharFormat &chars)
{
    QTextBlockFormat paragraph = style;
    paragraph.setProperty(writtenProperty, true);
    if (m_state == State::fresh) {
        m_cursor.setBlockFormat(paragraph);
        // Elsewhere a fresh block's character format is its table's cell or
        // frame end, which keeps its own and only takes the marks.
        if (m_cursor.position() == 0) {
            m_cursor.setBlockCharFormat(chars);
        } else if (!m_marks.empty()) {
            QTextCharFormat marks;
            for (const auto &[property, value] : m_marks)
                marks.setProperty(property, value);
            m_cursor.mergeBlockCharFormat(marks);
        }
    } else if (m_state == State::ended) {
        m_cursor.insertBlock(paragraph, chars);
    }
    m_state = State::open;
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
                m_cursor.insertText(text.mid(start, stop - start), format);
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
    m_cursor.insertText(QString(QChar::ObjectReplacementCharacter), format);
}

void TranscriptTextWriter::collapseFresh()
{
    if (m_state != State::fresh)
        return;
    QTextBlockFormat none;
    none.setLineHeight(0, QTextBlockFormat::FixedHeight);
    none.setProperty(fillerProperty, true);
    m_cursor.setBlockFormat(none);
}

void TranscriptTextWriter::finish()
{
    collapseFresh();
}

void TranscriptTextWriter::enterFrame(const QTextTableFormat &frame, const QTextTableCellFormat &cell)
{
    QTextTable *table = enterTable(1, 1, frame);
    table->cellAt(0, 0).setFormat(cell);
    enterCell(*table, 0, 0);
}

void TranscriptTextWriter::exitFrame()
{
    exitCell();
    exitTable(*m_frames.back());
}

QTextTable *TranscriptTextWriter::enterTable(int rows, int columns, const QTextTableFormat &format)
{
    collapseFresh();
    QTextTable *table = m_cursor.insertTable(rows, columns, format);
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
