#pragma once

#include <QRegularExpression>
#include <QString>

#include <vector>

namespace quorl {

// Where a marked section stands in a text: its opening marker, what follows
// and the first closing marker of the same name after it.
struct MarkedSpan {
    qsizetype start = 0;
    qsizetype length = 0;
};

// The marked sections of `text`, in order, as the one lazy expression
// "opening, anything, closing" finds them one after another: a section
// starts at an opening outside the sections before it and ends at the first
// closing after it whose first capture, the name, is the opening's. Each
// marker is looked for once, so the time grows with the text alone; the
// lazy expression read on to the end for every opening left without its
// closing, and thousands of them held its thread for minutes.
std::vector<MarkedSpan> markedSpans(const QString &text, const QRegularExpression &opening,
                                    const QRegularExpression &closing);

} // namespace quorl
