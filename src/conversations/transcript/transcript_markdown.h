#pragma once

#include <QColor>
#include <QFont>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <memory>
#include <string>

struct cmark_node;

namespace quorl {

class TranscriptRenderContext;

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
// person's own bubble.
class MarkdownWalk {
public:
    explicit MarkdownWalk(TranscriptRenderContext &context) : m_context(context) {}

    void appendChildren(cmark_node *parent, const QColor &colour, bool human, double indent);
    void append(cmark_node *block, const QColor &colour, bool human, double indent);

private:
    void appendHeading(cmark_node *node, const QColor &colour, double indent);
    void appendCode(cmark_node *node, const QColor &colour, bool human);
    void appendList(cmark_node *node, int start, bool ordered, const QColor &colour, bool human, double indent);
    void appendTable(cmark_node *node, const QColor &colour, bool human);
    void inlineNode(cmark_node *node, const QFont &font, const QColor &colour, const QTextBlockFormat &paragraph,
                    const QTextCharFormat &extra);
    void inlineChildren(cmark_node *node, const QFont &font, const QColor &colour, const QTextBlockFormat &paragraph,
                        const QTextCharFormat &extra);
    void appendImage(cmark_node *node, const QFont &font, const QColor &colour, const QTextBlockFormat &paragraph,
                     const QTextCharFormat &extra);
    void text(const QString &text, const QFont &font, const QColor &colour, const QTextBlockFormat &paragraph,
              const QTextCharFormat &extra);

    TranscriptRenderContext &m_context;
};

} // namespace quorl
