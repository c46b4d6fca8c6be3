#include "window_kit/text/markdown_blocks.h"

#include "core/text/text_lines.h"

#include <QRegularExpression>

#include <algorithm>

namespace quorl::MarkdownBlocks {

namespace {

int indentOf(const QString &line)
{
    int indent = 0;
    for (QChar c : line) {
        if (c == u' ')
            indent += 1;
        else if (c == u'\t')
            indent += 4;
        else
            break;
    }
    return indent;
}

bool isBlank(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

QString trimmed(const QString &text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text[start]))
        ++start;
    while (end > start && isBlank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

struct Parser {
    std::vector<MarkdownBlock> blocks;
    bool continuing = false;
    std::vector<int> indents;

    void tableRow(const QString &line)
    {
        QStringList cells = line.split(u'|');
        cells.removeFirst();
        for (QString &cell : cells)
            cell = trimmed(cell);
        if (line.endsWith(u'|') && !cells.isEmpty())
            cells.removeLast();
        const bool separator = std::all_of(cells.begin(), cells.end(), [](const QString &cell) {
            return !cell.isEmpty()
                   && std::all_of(cell.begin(), cell.end(), [](QChar c) { return c == u'-' || c == u':' || c == u' '; });
        });
        auto *table = blocks.empty() ? nullptr : std::get_if<MarkdownBlock::Table>(&blocks.back().kind);
        if (table) {
            if (separator && !table->header && table->rows.size() == 1) {
                table->header = table->rows.front();
                table->rows.clear();
            } else if (!separator) {
                table->rows.push_back(cells);
            }
        } else if (!separator) {
            blocks.push_back({MarkdownBlock::Table{std::nullopt, {cells}}, QString(), 0});
        }
        indents.clear();
        continuing = false;
    }

    void item(const QString &marker, const QString &text, int indent)
    {
        while (!indents.empty() && indents.back() > indent)
            indents.pop_back();
        if (indents.empty() || indents.back() != indent)
            indents.push_back(indent);
        blocks.push_back({MarkdownBlock::Item{marker}, text, int(indents.size()) - 1});
        continuing = true;
    }

    void paragraph(const QString &text, int indent)
    {
        int level = 0;
        if (indent >= 1)
            level = int(std::count_if(indents.begin(), indents.end(), [indent](int entry) { return entry < indent; }));
        if (level == 0)
            indents.clear();
        blocks.push_back({MarkdownBlock::Paragraph{}, text, level});
        continuing = true;
    }

    void line(const QString &raw)
    {
        static const QRegularExpression heading(QStringLiteral("^#{1,6}\\s+(.+)$"));
        static const QRegularExpression listItem(QStringLiteral("^(\\d+[.)]|[-*+•])\\s+(.*)$"));
        const int indent = indentOf(raw);
        const QString text = trimmed(raw);
        if (text.isEmpty()) {
            continuing = false;
            return;
        }
        if (text.startsWith(u'|')) {
            tableRow(text);
            return;
        }
        if (const auto match = heading.match(text); match.hasMatch()) {
            blocks.push_back({MarkdownBlock::Heading{}, match.captured(1), 0});
            indents.clear();
            continuing = false;
            return;
        }
        if (const auto match = listItem.match(text); match.hasMatch()) {
            const QString marker = match.captured(1);
            item(marker.front().isDigit() ? marker : QStringLiteral("•"), match.captured(2), indent);
            return;
        }
        if (continuing && !blocks.empty()) {
            blocks.back().text += u' ' + text;
            return;
        }
        paragraph(text, indent);
    }
};

} // namespace

std::vector<MarkdownBlock> parse(const QString &markdown)
{
    Parser parser;
    if (markdown.isEmpty())
        return {};
    // Each break by itself, so CR LF gives an empty line between.
    for (const QString &line : splitAtLineBreaks(markdown))
        parser.line(line);
    return std::move(parser.blocks);
}

} // namespace quorl::MarkdownBlocks
