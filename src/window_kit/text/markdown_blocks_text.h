#pragma once

#include <QString>
#include <QTextCharFormat>
#include <QWidget>

#include <vector>

namespace quorl {

class LinkOpener;

// A short record text drawn as headings, nested list items, tables and
// paragraphs at a base size; the inline markdown of each block is read on
// its own. Links open only through `opener`, and only those it may follow.
// A text longer than `shownCharacters` is drawn up to there and then says
// so in `cutNote`.
class MarkdownBlocksText final : public QWidget {
    Q_OBJECT
public:
    MarkdownBlocksText(const QString &markdown, double size, LinkOpener *opener, QWidget *parent = nullptr);

    // Record texts are short as people write them; one an agent or a log
    // made megabytes long would hold the window for minutes while its
    // labels lay it out, again at every width they are asked about.
    static constexpr qsizetype shownCharacters = 10'000;
    static const char *const cutNote;

    struct Run {
        QString text;
        QTextCharFormat format;
    };
    // One block's or cell's text as runs of formatted text: emphasis, code
    // spans, strikethrough and links. Text that does not read as exactly one
    // paragraph comes back unchanged as one plain run.
    static std::vector<Run> inlineRuns(const QString &text);
    // One line of inline markdown as a label's rich text, its links in
    // `link`.
    static QString inlineHtml(const QString &text, const QFont &font, const QColor &link);
};

} // namespace quorl
