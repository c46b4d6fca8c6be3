#pragma once

#include <QTextDocumentFragment>
#include <QTextFormat>

#include <vector>

namespace quorl {

// A slice of a long transcript's earlier entries as it goes in, rendered a
// turn before: its text, the look of its first and last paragraphs, which
// the insertion gives to others, its length and each entry's.
struct TranscriptRenderedSlice {
    QTextDocumentFragment text;
    QTextBlockFormat firstFormat;
    QTextCharFormat firstChars;
    QTextBlockFormat lastFormat;
    QTextCharFormat lastChars;
    int characters = 0;
    std::vector<int> lengths;
};

} // namespace quorl
