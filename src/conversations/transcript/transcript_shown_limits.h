#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>
#include <limits>

namespace quorl {

// How much of a markdown text the transcript lays out. Qt lays a document
// out on the main thread, every paragraph, table cell and line of code in
// turn, and a reply's size is the agent's: a table of ten thousand rows or
// columns, a hundred thousand paragraphs or a code block of a hundred
// thousand lines held the window for seconds. Past a limit the rest is not
// written and a sentence says so; each lies far above what a person writes
// or an agent replies in normal work, and a text at any one of them lays
// out in a quarter of a second at most.
struct TranscriptShownLimits {
    // Characters of one paragraph.
    qsizetype paragraph = std::numeric_limits<qsizetype>::max();
    // Blocks of the text: paragraphs, headings, code blocks, tables, quotes,
    // lists and each list item, however deep.
    int blocks = std::numeric_limits<int>::max();
    // Columns of a table, and its cells: a wider table shows fewer rows.
    int tableColumns = std::numeric_limits<int>::max();
    int tableCells = std::numeric_limits<int>::max();
    // Lines of one code block.
    int codeLines = std::numeric_limits<int>::max();

    // The rows, its header among them, a table of `columns` shown columns
    // shows.
    int tableRows(int columns) const { return std::max(1, tableCells / std::max(columns, 1)); }

    // What the view shows.
    static TranscriptShownLimits shown();
    // What a copy keeps: all of it, since nothing lays it out.
    static TranscriptShownLimits whole() { return {}; }
};

// The sentence that ends a cut text, in the paragraph cut's words: "Only
// the first 100 rows of this table are shown."
QString transcriptCutSentence(int shown, QStringView parts, QStringView whole);

} // namespace quorl
