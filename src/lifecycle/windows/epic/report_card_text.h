#pragma once

#include <QWidget>

namespace quorl {

class MarkdownBlocksText;

// An epic's retro report card, drawn from its markdown as blocks at 15.6,
// selectable; the pane that shows it gives the padding and the scrolling.
class ReportCardText final : public QWidget {
    Q_OBJECT
public:
    static constexpr double textSize = 15.6;

    explicit ReportCardText(const QString &markdown, QWidget *parent = nullptr);

    MarkdownBlocksText &blocks() const { return *m_blocks; }

private:
    MarkdownBlocksText *m_blocks;
};

} // namespace quorl
