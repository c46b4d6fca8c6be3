#pragma once

#include <QFont>
#include <QString>
#include <QTextLayout>

#include <memory>
#include <vector>

namespace quorl {

// One text laid out wrapped anywhere, at the last few widths it was asked
// about. A label measures at its hinted width and at the width it is given,
// and paints at the latter; laying a line of megabytes out costs seconds, so
// each width is laid out once and kept until the text, its font or its
// alignment changes.
class AnywhereLayouts {
public:
    // Lines that begin this deep or deeper are not laid out.
    static constexpr int unbounded = -1;
    // How many widths are kept: the hinted one, the given one and those a
    // layout tries on its way between them.
    static constexpr std::size_t keptWidths = 4;

    // The text to lay out, as QLabel shows plain text: broken at line feeds.
    void setText(const QString &text);
    void setFont(const QFont &font);

    // The text laid out at `width` (at least 1), aligned as `alignment` says,
    // in the lines that begin above `depth` (or all of it when unbounded): a
    // label that can show no deeper never lays the rest of its text out.
    const QTextLayout &at(int width, int depth, Qt::Alignment alignment);

    // How many times a text has been laid out here: each text, font, width
    // and depth once while it is kept.
    int layoutsMade() const { return m_made; }

private:
    struct Kept {
        int width;
        int depth;
        std::unique_ptr<QTextLayout> layout;
    };

    void forget();

    QString m_text;
    QFont m_font;
    Qt::Alignment m_alignment;
    // The most recently asked width last.
    std::vector<Kept> m_kept;
    int m_made = 0;
};

} // namespace quorl
