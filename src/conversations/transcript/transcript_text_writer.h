#pragma once

#include "conversations/transcript/transcript_text_blocks.h"

#include <QTextCursor>
#include <QVariant>

#include <limits>
#include <utility>
#include <vector>

class QTextBlockFormat;
class QTextCharFormat;
class QTextTable;
class QTextTableCellFormat;
class QTextTableFormat;

namespace quorl {

// Appends rich text as a run of paragraphs, each ended by a line feed,
// boxes around runs of them, and tables between them. Qt keeps a block on
// either side of every table, so a paragraph's line feed becomes a block
// only once the next paragraph starts, and the block Qt leaves where no
// paragraph was written (before a table at the start of a box or of the
// text, after one at the end of a box) is collapsed to no height.
class TranscriptTextWriter {
public:
    // Appends at the end of the cursor's document. A paragraph longer than
    // `longestParagraph` characters is cut there and ends with `cutNote`
    // on a line of its own; the rest of it is not written.
    explicit TranscriptTextWriter(QTextDocument &document,
                                  qsizetype longestParagraph = std::numeric_limits<qsizetype>::max());

    // What the view shows of a paragraph: Qt lays out about this much in
    // a frame's time.
    static constexpr qsizetype longestShownParagraph = 50'000;
    static const char *const cutNote;

    // Text whose line feeds end paragraphs; a paragraph takes `paragraph`
    // as its format when its first text is written.
    void append(const QString &text, const QTextCharFormat &chars, const QTextBlockFormat &paragraph);
    // One object replacement character carrying `object` (and its key).
    void appendObject(const QTextCharFormat &object, const QTextBlockFormat &paragraph);

    // A box around the paragraphs that follow, until exitBox.
    void enterBox(const RoundedTextBlock &box);
    void enterBox(const TranscriptDividerBlock &box);
    void exitBox();

    // A table of cells, each written between enterCell and exitCell.
    QTextTable *enterTable(int rows, int columns, const QTextTableFormat &format);
    void enterCell(QTextTable &table, int row, int column);
    void exitCell();
    void exitTable(QTextTable &table);

    // Collapses the block Qt left after a closing frame, when nothing
    // follows it.
    void finish();

    // Marks laid over every character written until they are popped.
    void pushMark(int property, const QVariant &value);
    void popMark();
    // One mark on one format, for text written with it from here.
    void setMark(QTextCharFormat &format, int property, const QVariant &value) const;
    static void clearMark(QTextCharFormat &format, int property);

    int position() const { return m_cursor.position(); }
    bool atParagraphStart() const { return m_state != State::open; }

    // The collapsed blocks carry this property, so readers can skip them.
    static constexpr int fillerProperty = QTextFormat::UserProperty + 0x5300;
    // Every paragraph written carries this one.
    static constexpr int writtenProperty = QTextFormat::UserProperty + 0x5301;
    // Qt's format collection hashes a property value of a type of our own,
    // or an image, by its type alone, so every format holding one (each
    // code block's, each picture's) would share one hash and each new
    // format be compared with all of them, making a long transcript
    // quadratic. Such a mark, and every object, also carries the position
    // it starts at under this key, which keeps their hashes apart.
    static constexpr int markKeyProperty = QTextFormat::UserProperty + 0x5302;

private:
    enum class State { fresh, open, ended };

    QTextCharFormat marked(QTextCharFormat format) const;
    void beginParagraph(const QTextBlockFormat &paragraph, const QTextCharFormat &chars);
    // Text of the open paragraph, as much of it as its limit leaves room
    // for.
    void insertInParagraph(QStringView text, const QTextCharFormat &format);
    void collapseFresh();
    void enterBox(TranscriptBox box);
    // A paragraph's format inside the open boxes.
    QTextBlockFormat boxed(QTextBlockFormat paragraph);

    struct OpenBox {
        TranscriptBox box;
        // Whether a paragraph has opened it yet, taking its top insets.
        bool started = false;
        // The tables it was opened in: paragraphs in a deeper table's cells
        // take no indent from it, the table already has.
        std::size_t tables = 0;
    };

    QTextCursor m_cursor;
    State m_state = State::ended;
    std::vector<QTextTable *> m_frames;
    std::vector<OpenBox> m_boxes;
    // The paragraph the last box closed on.
    int m_closedAt = -1;
    std::vector<std::pair<int, QVariant>> m_marks;
    qsizetype m_longestParagraph;
    // The characters the open paragraph holds, and whether it was cut.
    qsizetype m_paragraphLength = 0;
    bool m_paragraphCut = false;
};

} // namespace quorl
