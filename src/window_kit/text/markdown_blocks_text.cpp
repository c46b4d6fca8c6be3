#include "window_kit/text/markdown_blocks_text.h"

#include "conversations/transcript/transcript_markdown.h"
#include "platform/desktop/link_opener.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/text/themed_label.h"
#include "window_kit/text/markdown_blocks.h"
#include "window_kit/text/themed_rich_label.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QVBoxLayout>

#include <cstring>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

namespace quorl {

namespace {

using Run = MarkdownBlocksText::Run;

QString literal(cmark_node *node)
{
    const char *text = cmark_node_get_literal(node);
    return text ? QString::fromUtf8(text) : QString();
}

bool isStrikethrough(cmark_node *node)
{
    const char *type = cmark_node_get_type_string(node);
    return type && std::strcmp(type, "strikethrough") == 0;
}

void appendInlines(cmark_node *parent, const QTextCharFormat &format, std::vector<Run> &runs, int depth = 0)
{
    if (depth == deepestMarkdownNesting) {
        runs.push_back({linkSafe(markdownPlainText(parent), format), format});
        return;
    }
    for (cmark_node *node = cmark_node_first_child(parent); node; node = cmark_node_next(node)) {
        QTextCharFormat inner = format;
        switch (cmark_node_get_type(node)) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_HTML_INLINE:
            runs.push_back({linkSafe(literal(node), format), format});
            break;
        case CMARK_NODE_SOFTBREAK:
            runs.push_back({QStringLiteral(" "), format});
            break;
        case CMARK_NODE_LINEBREAK:
            runs.push_back({QString(QChar::LineSeparator), format});
            break;
        case CMARK_NODE_CODE:
            inner.setFontFamilies(QuorlTheme::font(12, QFont::Normal, true).families());
            runs.push_back({linkSafe(literal(node), inner), inner});
            break;
        case CMARK_NODE_EMPH:
            inner.setFontItalic(true);
            appendInlines(node, inner, runs, depth + 1);
            break;
        case CMARK_NODE_STRONG:
            inner.setFontWeight(QFont::Bold);
            appendInlines(node, inner, runs, depth + 1);
            break;
        case CMARK_NODE_LINK: {
            const char *destination = cmark_node_get_url(node);
            const QUrl url(QString::fromUtf8(destination ? destination : ""), QUrl::StrictMode);
            // A link the application may not follow stays its text.
            if (isOpenableLink(url)) {
                inner.setAnchor(true);
                inner.setAnchorHref(url.toString());
                inner.setFontUnderline(true);
            }
            appendInlines(node, inner, runs, depth + 1);
            break;
        }
        default:
            if (isStrikethrough(node))
                inner.setFontStrikeOut(true);
            appendInlines(node, inner, runs, depth + 1);
        }
    }
}

// What a label shows: a block's or cell's text, read inline or kept plain.
struct BlockSource {
    QString text;
    QFont font;
    bool inlined = true;
    double lineGap = 0;
};

// The label's rich text, links in `link`: a colour the text carries, so it
// is made again whenever the appearance changes.
QString blockHtml(const BlockSource &source, const QColor &link)
{
    QTextDocument document;
    document.setDefaultFont(source.font);
    QTextCursor cursor(&document);
    QTextBlockFormat block;
    if (source.lineGap > 0)
        block.setLineHeight(source.lineGap, QTextBlockFormat::LineDistanceHeight);
    cursor.setBlockFormat(block);
    if (!source.inlined) {
        cursor.insertText(source.text, QTextCharFormat());
    } else {
        for (const Run &run : MarkdownBlocksText::inlineRuns(source.text)) {
            QTextCharFormat format = run.format;
            if (format.isAnchor())
                format.setForeground(link);
            cursor.insertText(run.text, format);
        }
    }
    return document.toHtml();
}

// A label whose text and link colours follow the appearance it is shown in.
class BlockLabel final : public ThemedRichLabel {
public:
    BlockLabel(BlockSource source, ThemeColour colour, LinkOpener *opener, QWidget *parent)
        : ThemedRichLabel(
              [source](const QPalette &palette) { return blockHtml(source, LifecycleStyle::link.in(palette)); },
              colour, source.font, parent)
    {
        setOpenExternalLinks(false);
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse);
        wrapWithin(QSizePolicy::Expanding);
        connect(this, &QLabel::linkActivated, this, [opener](const QString &link) {
            const QUrl url(link, QUrl::StrictMode);
            if (opener && isOpenableLink(url))
                opener->open(url);
        });
    }

    // Wrapping text is measured by its height at a width.
    void wrapWithin(QSizePolicy::Policy horizontal)
    {
        QSizePolicy policy(horizontal, QSizePolicy::Minimum);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }
};

double gapAbove(const MarkdownBlock &block, const MarkdownBlock *previous)
{
    if (!previous)
        return 0;
    if (std::holds_alternative<MarkdownBlock::Heading>(block.kind))
        return 16.8;
    if (std::holds_alternative<MarkdownBlock::Item>(block.kind) && std::holds_alternative<MarkdownBlock::Item>(previous->kind))
        return 4.8;
    return 12;
}

} // namespace

QString MarkdownBlocksText::inlineHtml(const QString &text, const QFont &font, const QColor &link)
{
    return blockHtml({text, font}, link);
}

std::vector<Run> MarkdownBlocksText::inlineRuns(const QString &text)
{
    const MarkdownDocument document(text.toStdString());
    cmark_node *paragraph = cmark_node_first_child(document.root());
    if (!paragraph || cmark_node_get_type(paragraph) != CMARK_NODE_PARAGRAPH || cmark_node_next(paragraph))
        return {{text, QTextCharFormat()}};
    std::vector<Run> runs;
    appendInlines(paragraph, QTextCharFormat(), runs);
    return runs;
}

const char *const MarkdownBlocksText::cutNote = "Only the first 10,000 characters of this text are shown.";

MarkdownBlocksText::MarkdownBlocksText(const QString &markdown, double size, LinkOpener *opener, QWidget *parent)
    : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QFont regular = QuorlTheme::font(size);
    const bool cut = markdown.size() > shownCharacters;
    QString shown = cut ? markdown.left(shownCharacters) : markdown;
    // Never half of a character written as two units.
    if (cut && shown.back().isHighSurrogate())
        shown.chop(1);
    const std::vector<MarkdownBlock> blocks = MarkdownBlocks::parse(shown);
    for (std::size_t index = 0; index < blocks.size(); ++index) {
        const MarkdownBlock &block = blocks[index];
        const double gap = gapAbove(block, index > 0 ? &blocks[index - 1] : nullptr);
        if (gap > 0)
            column->addSpacing(int(std::lround(gap)));
        const int indent = int(std::lround(block.level * 24.0));
        if (std::holds_alternative<MarkdownBlock::Heading>(block.kind)) {
            const QFont font = QuorlTheme::font(size + 1, QFont::DemiBold);
            column->addWidget(new BlockLabel({block.text, font, true, 0}, LifecycleStyle::foreground,
                                             opener, this));
        } else if (std::holds_alternative<MarkdownBlock::Paragraph>(block.kind)) {
            auto *label = new BlockLabel({block.text, regular, true, 3}, LifecycleStyle::foreground,
                                         opener, this);
            label->setContentsMargins(indent, 0, 0, 0);
            column->addWidget(label);
        } else if (const auto *item = std::get_if<MarkdownBlock::Item>(&block.kind)) {
            auto *row = new QHBoxLayout;
            row->setContentsMargins(indent, 0, 0, 0);
            row->setSpacing(7);
            auto *marker = new BlockLabel({item->marker, regular, false, 0},
                                          LifecycleStyle::mutedForeground, nullptr, this);
            marker->setWordWrap(false);
            marker->setMinimumWidth(17);
            marker->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
            marker->setAlignment(Qt::AlignRight | Qt::AlignTop);
            row->addWidget(marker, 0, Qt::AlignTop);
            row->addWidget(new BlockLabel({block.text, regular, true, 3}, LifecycleStyle::foreground,
                                          opener, this),
                           1, Qt::AlignTop);
            column->addLayout(row);
        } else if (const auto *table = std::get_if<MarkdownBlock::Table>(&block.kind)) {
            auto *grid = new QGridLayout;
            grid->setHorizontalSpacing(19);
            grid->setVerticalSpacing(5);
            int gridRow = 0;
            if (table->header) {
                const QFont font = QuorlTheme::font(size - 1, QFont::DemiBold);
                for (int cell = 0; cell < table->header->size(); ++cell) {
                    auto *label = new BlockLabel({table->header->at(cell), font, true, 0},
                                                 LifecycleStyle::mutedForeground, opener, this);
                    label->wrapWithin(QSizePolicy::Preferred);
                    grid->addWidget(label, gridRow, cell, Qt::AlignLeft | Qt::AlignTop);
                }
                ++gridRow;
            }
            for (const QStringList &cells : table->rows) {
                for (int cell = 0; cell < cells.size(); ++cell) {
                    auto *label = new BlockLabel({cells[cell], regular, true, 0},
                                                 LifecycleStyle::foreground, opener, this);
                    label->wrapWithin(QSizePolicy::Preferred);
                    grid->addWidget(label, gridRow, cell, Qt::AlignLeft | Qt::AlignTop);
                }
                ++gridRow;
            }
            // The grid keeps to the leading edge; the room right of it is empty.
            grid->setColumnStretch(grid->columnCount(), 1);
            column->addLayout(grid);
        }
    }
    if (cut) {
        column->addSpacing(int(std::lround(size * 0.6)));
        auto *note = new ThemedLabel(QString::fromUtf8(cutNote), LifecycleStyle::mutedForeground,
                                     QuorlTheme::font(size - 2), this);
        note->setObjectName(QStringLiteral("cutNote"));
        note->setWordWrap(true);
        column->addWidget(note);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

} // namespace quorl
