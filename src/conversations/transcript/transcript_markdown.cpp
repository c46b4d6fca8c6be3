#include "conversations/transcript/transcript_markdown.h"

#include "conversations/transcript/code_colours.h"
#include "conversations/transcript/transcript_image.h"
#include "conversations/transcript/transcript_marks.h"
#include "conversations/transcript/transcript_pictures.h"
#include "conversations/transcript/transcript_render_context.h"
#include "conversations/transcript/transcript_renderer.h"
#include "conversations/transcript/transcript_responsive_image.h"
#include "conversations/transcript/transcript_text_blocks.h"
#include "core/text/visible_path.h"

#include <QTextTable>
#include <QUrl>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <cstring>
#include <limits>
#include <mutex>

namespace quorl {
namespace {

QString literal(cmark_node *node)
{
    const char *text = cmark_node_get_literal(node);
    return text ? QString::fromUtf8(text) : QString();
}

bool isType(cmark_node *node, const char *name)
{
    const char *type = cmark_node_get_type_string(node);
    return type && std::strcmp(type, name) == 0;
}

// Counts one more level of nesting for as long as it lives.
class Deeper {
public:
    explicit Deeper(int &depth) : m_depth(++depth) {}
    ~Deeper() { --m_depth; }
    Deeper(const Deeper &) = delete;
    Deeper &operator=(const Deeper &) = delete;

private:
    int &m_depth;
};

bool isBlock(cmark_node_type type)
{
    return (type & CMARK_NODE_TYPE_MASK) == CMARK_NODE_TYPE_BLOCK;
}

// Only web and mail links leave the transcript; anything else is text.
std::optional<QUrl> linkURL(cmark_node *node)
{
    const char *destination = cmark_node_get_url(node);
    if (!destination || !*destination)
        return std::nullopt;
    const QUrl url(QString::fromUtf8(destination), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http")
                           && scheme != QLatin1String("mailto")))
        return std::nullopt;
    return url;
}

} // namespace

QString linkSafe(const QString &text, const QTextCharFormat &format)
{
    return format.isAnchor() ? visiblePath(text) : text;
}

QString markdownPlainText(cmark_node *node)
{
    QString text;
    cmark_iter *iterator = cmark_iter_new(node);
    for (cmark_event_type event = cmark_iter_next(iterator); event != CMARK_EVENT_DONE;
         event = cmark_iter_next(iterator)) {
        cmark_node *current = cmark_iter_get_node(iterator);
        const cmark_node_type type = cmark_node_get_type(current);
        if (event == CMARK_EVENT_EXIT) {
            if (current != node && isBlock(type) && !text.isEmpty() && !text.endsWith(QLatin1Char('\n')))
                text += QLatin1Char('\n');
            continue;
        }
        switch (type) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_CODE:
        case CMARK_NODE_HTML_INLINE:
        case CMARK_NODE_CODE_BLOCK:
        case CMARK_NODE_HTML_BLOCK:
            text += literal(current);
            break;
        case CMARK_NODE_SOFTBREAK:
        case CMARK_NODE_LINEBREAK:
            text += QLatin1Char(' ');
            break;
        default:
            break;
        }
    }
    cmark_iter_free(iterator);
    return text;
}

MarkdownDocument::MarkdownDocument(const std::string &source)
{
    static std::once_flag registered;
    std::call_once(registered, [] { cmark_gfm_core_extensions_ensure_registered(); });
    cmark_parser *parser = cmark_parser_new(CMARK_OPT_DEFAULT);
    for (const char *name : {"table", "strikethrough", "tasklist"})
        if (cmark_syntax_extension *extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser, extension);
    cmark_parser_feed(parser, source.data(), source.size());
    m_root = cmark_parser_finish(parser);
    cmark_parser_free(parser);
}

MarkdownDocument::~MarkdownDocument()
{
    if (m_root)
        cmark_node_free(m_root);
}

MarkdownWalk::MarkdownWalk(TranscriptRenderContext &context) : m_context(context), m_limits(context.renderer.limits())
{
}

void MarkdownWalk::cutSentence(const QString &sentence, const QTextBlockFormat &paragraph, const QColor &colour)
{
    text(sentence, m_context.font(16), colour, paragraph, {});
    m_context.newline(paragraph, colour);
}

bool MarkdownWalk::pastBlockLimit(const QTextBlockFormat &paragraph, const QColor &colour)
{
    if (m_stopped)
        return true;
    if (++m_blocks <= m_limits.blocks)
        return false;
    cutSentence(transcriptCutSentence(m_limits.blocks, u"blocks", u"text"), paragraph, colour);
    m_stopped = true;
    return true;
}

void MarkdownWalk::appendChildren(cmark_node *parent, const QColor &colour, bool human, double indent)
{
    for (cmark_node *child = cmark_node_first_child(parent); child && !m_stopped; child = cmark_node_next(child))
        append(child, colour, human, indent);
}

void MarkdownWalk::append(cmark_node *block, const QColor &colour, bool human, double indent)
{
    const QTextBlockFormat base = TranscriptRenderContext::baseStyle(indent);
    if (pastBlockLimit(base, colour))
        return;
    if (m_depth >= deepestMarkdownNesting) {
        QString plain = markdownPlainText(block);
        if (plain.endsWith(QLatin1Char('\n')))
            plain.chop(1);
        text(plain, m_context.font(16), colour, base, {});
        m_context.newline(base, colour);
        return;
    }
    const Deeper deeper(m_depth);
    switch (cmark_node_get_type(block)) {
    case CMARK_NODE_HEADING:
        appendHeading(block, colour, indent);
        return;
    case CMARK_NODE_CODE_BLOCK:
        appendCode(block, colour, human);
        return;
    case CMARK_NODE_LIST:
        appendList(block, cmark_node_get_list_start(block), cmark_node_get_list_type(block) == CMARK_ORDERED_LIST,
                   colour, human, indent);
        return;
    case CMARK_NODE_BLOCK_QUOTE:
        appendChildren(block, TranscriptRenderContext::withAlpha(colour, 0.78), human, indent + 18);
        return;
    case CMARK_NODE_THEMATIC_BREAK:
        m_context.append(QString(24, QChar(0x2500)) + QLatin1Char('\n'), m_context.font(12),
                         TranscriptRenderContext::withAlpha(colour, 0.25), base);
        return;
    case CMARK_NODE_HTML_BLOCK: {
        QString html = literal(block);
        if (html.endsWith(QLatin1Char('\n')))
            html.chop(1);
        m_context.append(html + QLatin1Char('\n'), m_context.font(12, QFont::Normal, true), colour, base);
        return;
    }
    default:
        break;
    }
    if (isType(block, "table")) {
        appendTable(block, colour, human, base);
        m_context.newline(base, colour);
        return;
    }
    inlineChildren(block, m_context.font(16), colour, base, {});
    m_context.newline(base, colour);
}

void MarkdownWalk::appendHeading(cmark_node *node, const QColor &colour, double indent)
{
    QTextBlockFormat style = TranscriptRenderContext::baseStyle(indent);
    style.setTopMargin(5);
    style.setBottomMargin(9);
    const int level = cmark_node_get_heading_level(node);
    const double size = level == 1 ? 25 : level == 2 ? 22 : 18;
    inlineChildren(node, m_context.font(size, QFont::DemiBold), colour, style, {});
    m_context.newline(style, colour);
}

void MarkdownWalk::appendCode(cmark_node *node, const QColor &colour, bool human)
{
    RoundedTextBlock frame;
    frame.background = human ? TranscriptRenderContext::withAlpha(colour, 0.1) : m_context.colour(QuorlTheme::code);
    frame.border = human ? TranscriptRenderContext::withAlpha(colour, 0.18) : m_context.colour(QuorlTheme::border);
    frame.borderWidth = 0.5;
    frame.padding = QMarginsF(12, 12, 12, 12);

    const char *info = cmark_node_get_fence_info(node);
    const std::optional<QString> language =
        info && *info ? std::optional<QString>(QString::fromUtf8(info)) : std::nullopt;
    const QString label = language.value_or(QStringLiteral("Code"));
    QString code = literal(node);
    const QString source = code.endsWith(QLatin1Char('\n')) ? code.chopped(1) : code;
    if (!code.endsWith(QLatin1Char('\n')))
        code += QLatin1Char('\n');
    // The lines past the limit are not written, nor coloured; the mark
    // keeps the whole source for the code's own actions.
    qsizetype end = -1;
    for (int line = 0; line < m_limits.codeLines && end + 1 < code.size(); ++line)
        end = code.indexOf(QLatin1Char('\n'), end + 1);
    const bool cut = end + 1 < code.size();
    if (cut)
        code.truncate(end + 1);

    QTextBlockFormat style = TranscriptRenderContext::baseStyle(0);
    style.setBottomMargin(0);
    style.setLineHeight(4, QTextBlockFormat::LineDistanceHeight);
    QTextBlockFormat headerStyle = style;
    headerStyle.setRightMargin(65);
    const QString header = label == QLatin1String("mermaid")
                               ? QStringLiteral("Mermaid source · diagram preview not yet available")
                               : label;

    TranscriptTextWriter &writer = m_context.writer;
    writer.pushMark(property(TranscriptMark::code),
                    QVariant::fromValue(TranscriptCode(source.toStdString(),
                                                       language ? std::optional(language->toStdString())
                                                                : std::nullopt)));
    writer.enterBox(frame);
    m_context.append(header.toUpper() + QLatin1Char('\n'), m_context.font(11, QFont::DemiBold),
                     TranscriptRenderContext::withAlpha(colour, 0.65), headerStyle);
    const QTextCharFormat plain = TranscriptRenderContext::chars(m_context.font(12, QFont::Normal, true), colour);
    ColouredText coloured(code);
    if (!human)
        CodeColours::apply(coloured, label.toStdString());
    qsizetype at = 0;
    for (const ColouredText::Run &run : coloured.runs()) {
        if (run.start > at)
            writer.append(code.mid(at, run.start - at), plain, style);
        QTextCharFormat tinted = plain;
        tinted.setForeground(m_context.systemColour(run.colour));
        writer.append(code.mid(run.start, run.length), tinted, style);
        at = run.start + run.length;
    }
    if (at < code.size())
        writer.append(code.mid(at), plain, style);
    if (cut)
        writer.append(transcriptCutSentence(m_limits.codeLines, u"lines", u"code") + QLatin1Char('\n'), plain, style);
    writer.exitBox();
    writer.popMark();
}

void MarkdownWalk::appendList(cmark_node *node, int start, bool ordered, const QColor &colour, bool human,
                              double indent)
{
    int count = 0;
    for (cmark_node *item = cmark_node_first_child(node); item; item = cmark_node_next(item), ++count) {
        QTextBlockFormat style = TranscriptRenderContext::baseStyle(indent + 20);
        style.setTextIndent(-20);
        style.setBottomMargin(4);
        if (pastBlockLimit(style, colour))
            return;
        QString marker;
        if (isType(item, "tasklist"))
            marker = cmark_gfm_extensions_get_tasklist_item_checked(item) ? QStringLiteral("☑") : QStringLiteral("☐");
        else if (ordered)
            marker = QString::number(start + count) + QLatin1Char('.');
        else
            marker = QStringLiteral("•");
        m_context.append(marker + QStringLiteral("  "), m_context.font(16), colour, style);
        cmark_node *child = cmark_node_first_child(item);
        if (child && cmark_node_get_type(child) == CMARK_NODE_PARAGRAPH) {
            inlineChildren(child, m_context.font(16), colour, style, {});
            m_context.newline(style, colour);
            child = cmark_node_next(child);
        }
        for (; child && !m_stopped; child = cmark_node_next(child))
            append(child, colour, human, indent + 20);
    }
}

void MarkdownWalk::appendTable(cmark_node *node, const QColor &colour, bool human, const QTextBlockFormat &after)
{
    int columns = 0;
    for (cmark_node *row = cmark_node_first_child(node); row; row = cmark_node_next(row)) {
        int cells = 0;
        for (cmark_node *cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell))
            ++cells;
        columns = std::max(columns, cells);
    }
    const bool columnsCut = columns > m_limits.tableColumns;
    columns = std::min(columns, m_limits.tableColumns);
    const int mostRows = m_limits.tableRows(columns);
    std::vector<cmark_node *> rows;
    bool rowsCut = false;
    for (cmark_node *row = cmark_node_first_child(node); row && !rowsCut; row = cmark_node_next(row)) {
        rowsCut = int(rows.size()) == mostRows;
        if (!rowsCut)
            rows.push_back(row);
    }
    if (rows.empty() || columns == 0)
        return;
    const QColor border = human ? TranscriptRenderContext::withAlpha(colour, 0.25)
                                : m_context.colour(QuorlTheme::border);
    const QColor headerFill = human ? TranscriptRenderContext::withAlpha(colour, 0.12)
                                    : m_context.colour(QuorlTheme::code);
    QTextTableFormat format;
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    format.setBorderCollapse(true);
    format.setBorder(0.5);
    format.setBorderBrush(border);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setCellSpacing(0);
    format.setCellPadding(9);
    format.setColumnWidthConstraints(QList<QTextLength>(
        columns, QTextLength(QTextLength::PercentageLength, 100.0 / std::max(columns, 1))));
    const uint8_t *alignments = cmark_gfm_extensions_get_table_alignments(node);
    const int known = cmark_gfm_extensions_get_table_columns(node);

    TranscriptTextWriter &writer = m_context.writer;
    QTextTable *table = writer.enterTable(int(rows.size()), columns, format);
    for (int r = 0; r < int(rows.size()); ++r) {
        int c = 0;
        for (cmark_node *cell = cmark_node_first_child(rows[std::size_t(r)]); cell && c < columns;
             cell = cmark_node_next(cell), ++c) {
            QTextTableCellFormat cellFormat;
            cellFormat.setPadding(9);
            cellFormat.setBorder(0.5);
            cellFormat.setBorderBrush(border);
            cellFormat.setBackground(r == 0 ? headerFill : QColor(Qt::transparent));
            table->cellAt(r, c).setFormat(cellFormat);
            QTextBlockFormat style = TranscriptRenderContext::baseStyle(0);
            style.setBottomMargin(0);
            style.setLineHeight(2, QTextBlockFormat::LineDistanceHeight);
            const uint8_t alignment = alignments && c < known ? alignments[c] : 0;
            style.setAlignment(alignment == 'c' ? Qt::AlignHCenter : alignment == 'r' ? Qt::AlignRight : Qt::AlignLeft);
            writer.enterCell(*table, r, c);
            inlineChildren(cell, m_context.font(15, r == 0 ? QFont::DemiBold : QFont::Normal), colour, style, {});
            m_context.newline(style, colour);
            writer.exitCell();
        }
    }
    writer.exitTable(*table);
    // Under the table, in the paragraph that follows it.
    if (columnsCut)
        cutSentence(transcriptCutSentence(m_limits.tableColumns, u"columns", u"table"), after, colour);
    if (rowsCut)
        cutSentence(transcriptCutSentence(mostRows, u"rows", u"table"), after, colour);
}

void MarkdownWalk::text(const QString &text, const QFont &font, const QColor &colour,
                        const QTextBlockFormat &paragraph, const QTextCharFormat &extra)
{
    QTextCharFormat format = TranscriptRenderContext::chars(font, colour);
    format.merge(extra);
    m_context.writer.append(text, format, paragraph);
}

void MarkdownWalk::inlineChildren(cmark_node *node, const QFont &font, const QColor &colour,
                                  const QTextBlockFormat &paragraph, const QTextCharFormat &extra)
{
    for (cmark_node *child = cmark_node_first_child(node); child; child = cmark_node_next(child))
        inlineNode(child, font, colour, paragraph, extra);
}

void MarkdownWalk::inlineNode(cmark_node *node, const QFont &font, const QColor &colour,
                              const QTextBlockFormat &paragraph, const QTextCharFormat &extra)
{
    if (m_depth >= deepestMarkdownNesting) {
        text(linkSafe(markdownPlainText(node), extra), font, colour, paragraph, extra);
        return;
    }
    const Deeper deeper(m_depth);
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_TEXT:
    case CMARK_NODE_HTML_INLINE:
        text(linkSafe(literal(node), extra), font, colour, paragraph, extra);
        return;
    case CMARK_NODE_SOFTBREAK:
        text(QStringLiteral(" "), font, colour, paragraph, extra);
        return;
    case CMARK_NODE_LINEBREAK:
        text(QString(QChar::LineSeparator), font, colour, paragraph, extra);
        return;
    case CMARK_NODE_CODE: {
        QTextCharFormat code = TranscriptRenderContext::chars(m_context.font(12, QFont::Normal, true), colour);
        code.setBackground(TranscriptRenderContext::withAlpha(colour, 0.1));
        code.merge(extra);
        m_context.writer.append(linkSafe(literal(node), extra), code, paragraph);
        return;
    }
    case CMARK_NODE_STRONG: {
        QFont bold = font;
        bold.setWeight(QFont::Bold);
        inlineChildren(node, bold, colour, paragraph, extra);
        return;
    }
    case CMARK_NODE_EMPH: {
        QFont italic = font;
        italic.setItalic(true);
        inlineChildren(node, italic, colour, paragraph, extra);
        return;
    }
    case CMARK_NODE_LINK: {
        QTextCharFormat linked = extra;
        if (const auto url = linkURL(node)) {
            linked.setAnchor(true);
            linked.setAnchorHref(url->toString());
            linked.setFontUnderline(true);
        }
        inlineChildren(node, font, colour, paragraph, linked);
        return;
    }
    case CMARK_NODE_IMAGE:
        appendImage(node, font, colour, paragraph, extra);
        return;
    default:
        break;
    }
    if (isType(node, "strikethrough")) {
        QTextCharFormat struck = extra;
        struck.setFontStrikeOut(true);
        inlineChildren(node, font, colour, paragraph, struck);
        return;
    }
    inlineChildren(node, font, colour, paragraph, extra);
}

void MarkdownWalk::appendImage(cmark_node *node, const QFont &font, const QColor &colour,
                               const QTextBlockFormat &paragraph, const QTextCharFormat &extra)
{
    const char *url = cmark_node_get_url(node);
    const std::string source = url ? url : "";
    QString alternative = markdownPlainText(node);
    if (alternative.isEmpty())
        alternative = QStringLiteral("Image");
    const TranscriptRenderer &renderer = m_context.renderer;
    const TranscriptImage picture = renderer.imageLookup()
                                        ? renderer.imageLookup()(source)
                                        : TranscriptImage::unavailable("Image preview unavailable");
    switch (picture.state) {
    case TranscriptImage::State::loading:
        text(alternative + QStringLiteral(" · Loading image…"), font, colour, paragraph, extra);
        return;
    case TranscriptImage::State::remote: {
        QTextCharFormat linked = extra;
        linked.setAnchor(true);
        linked.setAnchorHref(picture.url.toString());
        linked.setFontUnderline(true);
        text(alternative + QStringLiteral(" · Remote image — open in browser"), font, colour, paragraph, linked);
        return;
    }
    case TranscriptImage::State::unavailable:
        text(alternative + QStringLiteral(" · ") + QString::fromStdString(picture.reason), font, colour, paragraph,
             extra);
        return;
    case TranscriptImage::State::available:
        break;
    }
    // Half the picture's size in a document, within 260 × 200 elsewhere,
    // never enlarged.
    constexpr double infinity = std::numeric_limits<double>::infinity();
    const TranscriptPictureFit fit = renderer.documentMode() ? TranscriptPictureFit{QSizeF(infinity, infinity), 0.5}
                                                             : TranscriptPictureFit{QSizeF(260, 200)};
    const TranscriptPicture preview = picture.attachment
                                          ? renderer.picture(*picture.attachment, fit)
                                          : TranscriptPicture{TranscriptPicture::State::undecodable, {}, {}};
    if (preview.state == TranscriptPicture::State::decoding) {
        text(alternative + QStringLiteral(" · Loading image…"), font, colour, paragraph, extra);
        return;
    }
    if (preview.state == TranscriptPicture::State::undecodable || preview.previewSize.isEmpty()) {
        text(alternative + QStringLiteral(" · Image could not be decoded"), font, colour, paragraph, extra);
        return;
    }
    const QSizeF bounds = fit.bounds(preview.previewSize);
    QTextCharFormat attributes = TranscriptRenderContext::chars(font, colour);
    attributes.merge(extra);
    if (renderer.documentMode()) {
        QTextCharFormat object = attributes;
        object.merge(TranscriptResponsiveImage::format(preview.image, bounds));
        m_context.writer.appendObject(object, paragraph);
        return;
    }
    attributes.setAnchor(true);
    attributes.setAnchorHref(QString::fromLatin1(TranscriptAction::image));
    m_context.writer.setMark(attributes, property(TranscriptMark::image),
                             QVariant::fromValue(TranscriptImageAttachment{*picture.attachment}));
    QTextCharFormat object = attributes;
    object.merge(TranscriptResponsiveImage::format(preview.image, bounds));
    m_context.writer.appendObject(object, paragraph);
    m_context.writer.append(QString(QChar::LineSeparator) + alternative + QStringLiteral(" · Open image"), attributes,
                            paragraph);
}

} // namespace quorl
