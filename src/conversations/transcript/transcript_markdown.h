#pragma once

#include "conversations/transcript/transcript_shown_limits.h"

#include <QColor>
#include <QFont>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <memory>
#include <string>

struct cmark_node;

namespace quorl {

class TranscriptRenderContext;

// Deeper than any text a person writes nests. A walk over a parsed document
// sets what lies deeper as plain text: cmark builds a tree as deep as its
// input (a reply of ten thousand quotes or emphases is a tree ten thousand
// levels deep), which a walk that went all the way down would run its
// thread's stack out on.
inline constexpr int deepestMarkdownNesting = 32;

// The text of a node and all below it, in order, without going down it by
// recursion: each literal as written, a space for a line break, a line feed
// after each block.
QString markdownPlainText(cmark_node *node);

// The text a link shows, in a format that may carry the link: its control
// characters and the characters that turn the text or are drawn as nothing
// show as a path's do, so that what a link shows reads in the order it is
// written with every character it holds: a web address with a right-to-left
// override in it showed its end backwards.
QString linkSafe(const QString &text, const QTextCharFormat &format);

// A parsed markdown document: CommonMark with the table, strikethrough and
// task-list extensions and no further options.
class MarkdownDocument {
public:
    explicit MarkdownDocument(const std::string &source);
    ~MarkdownDocument();
    MarkdownDocument(const MarkdownDocument &) = delete;
    MarkdownDocument &operator=(const MarkdownDocument &) = delete;

    cmark_node *root() const { return m_root; }

private:
    cmark_node *m_root = nullptr;
};

// The walk over a markdown node tree that appends its blocks and inlines.
// The frames the content sits in are the writer's open frames; `human`
// draws fills from the text colour and leaves code uncoloured, for the
// person's own bubble. It writes as much as the renderer's limits let it
// show, and says where it stopped.
class MarkdownWalk {
public:
    explicit MarkdownWalk(TranscriptRenderContext &context);

    void appendChildren(cmark_node *parent, const QColor &colour, bool human, double indent);
    void append(cmark_node *block, const QColor &colour, bool human, double indent);

private:
    void appendHeading(cmark_node *node, const QColor &colour, double indent);
    void appendCode(cmark_node *node, const QColor &colour, bool human);
    void appendList(cmark_node *node, int start, bool ordered, const QColor &colour, bool human, double indent);
    // Notes a cut in `after`, the paragraph under it.
    void appendTable(cmark_node *node, const QColor &colour, bool human, const QTextBlockFormat &after);
    void inlineNode(cmark_node *node, const QFont &font, const QColor &colour, const QTextBlockFormat &paragraph,
                    const QTextCharFormat &extra);
    void inlineChildren(cmark_node *node, const QFont &font, const QColor &colour, const QTextBlockFormat &paragraph,
                        const QTextCharFormat &extra);
    void appendImage(cmark_node *node, const QFont &font, const QColor &colour, const QTextBlockFormat &paragraph,
                     const QTextCharFormat &extra);
    void text(const QString &text, const QFont &font, const QColor &colour, const QTextBlockFormat &paragraph,
              const QTextCharFormat &extra);

    // Counts one more block; past the limit, ends the text with its cut
    // sentence the first time and tells the caller to write nothing more.
    bool pastBlockLimit(const QTextBlockFormat &paragraph, const QColor &colour);
    void cutSentence(const QString &sentence, const QTextBlockFormat &paragraph, const QColor &colour);

    TranscriptRenderContext &m_context;
    TranscriptShownLimits m_limits;
    // How many blocks and inlines the walk is inside.
    int m_depth = 0;
    // How many blocks it has written, and whether it stopped at the limit.
    int m_blocks = 0;
    bool m_stopped = false;
};

} // namespace quorl
