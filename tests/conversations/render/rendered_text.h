#pragma once

#include "conversations/transcript/transcript_marks.h"
#include "conversations/transcript/transcript_text_blocks.h"

#include <QImage>
#include <QTextBlock>
#include <QTextDocument>

#include <string>
#include <vector>

namespace quorl {
struct ConversationAttachment;
struct TranscriptEntry;
class TranscriptRenderer;
} // namespace quorl

namespace quorl::testing {

// One stretch of rendered text with its formats: a fragment of a block, or
// the line feed that ends a block (its block's character format).
struct RenderedRun {
    QString text;
    QTextCharFormat format;
    QTextBlock block;

    bool has(TranscriptMark mark) const { return format.hasProperty(property(mark)); }
};

// The document's paragraphs as the renderer wrote them, without the blocks
// Qt keeps around tables.
class RenderedText {
public:
    explicit RenderedText(const QTextDocument &document);

    const std::vector<RenderedRun> &runs() const { return m_runs; }
    // Every paragraph's text followed by its line feed.
    QString text() const;
    // The text of the runs that carry the mark.
    QString marked(TranscriptMark mark) const;
    // The first run whose text contains `part`; fails the test when none.
    const RenderedRun &run(const QString &part) const;
    bool contains(const QString &part) const { return text().contains(part); }
    std::vector<QString> anchors() const;

private:
    std::vector<RenderedRun> m_runs;
};

// The entry rendered alone into `document` (folded unless expanded).
void renderInto(QTextDocument &document, const TranscriptEntry &entry, bool expanded = false,
                const TranscriptRenderer *renderer = nullptr);

QByteArray pngBytes(int width, int height, QColor colour = QColor(40, 120, 200));
ConversationAttachment pngAttachment(const std::string &name, int width, int height);

// The table a run sits in, innermost; none outside every table.
QTextFrame *frameOf(const RenderedRun &run);
// The innermost and outermost box a run lies in; fails the test when none.
TranscriptBox innerBoxOf(const RenderedRun &run);
TranscriptBox outerBoxOf(const RenderedRun &run);

} // namespace quorl::testing
