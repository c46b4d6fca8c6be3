#pragma once

#include "platform/theme/quorl_theme.h"

#include <QFont>
#include <QFontMetrics>
#include <QWidget>

#include <optional>

namespace quorl {

// The usual title cell of a table: the title at its weight, in the row's
// text colour, over an optional muted note; both wrap. It draws both texts
// itself, as two wrapping labels stacked would, and keeps their wrapped
// heights by width: a long table makes one on every row it shows while
// scrolling, and labels of their own, measured several times over by a
// box, cost more than the drawing.
class TableTitle final : public QWidget {
    Q_OBJECT
public:
    TableTitle(const QString &text, const std::optional<QString> &note, QFont::Weight weight,
               QWidget *parent = nullptr);

    // A muted row draws its title muted; the note is muted in every row.
    void setMuted(bool muted);
    // A title of another colour than the row's text (a link's).
    void setColour(ThemeColour colour);
    const ThemeColour &colour() const { return m_colour; }
    const QString &text() const { return m_text; }
    const QFont &titleFont() const { return m_titleFont; }
    // None when there is no note, or an empty one.
    const std::optional<QString> &note() const { return m_note; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The texts' heights at one width.
    struct Wrapped {
        int width = -1;
        int title = 0;
        int note = 0;
    };
    const Wrapped &wrappedAt(int width) const;
    QFontMetrics metrics(const QFont &font) const;

    QString m_text;
    std::optional<QString> m_note;
    QFont m_titleFont;
    QFont m_noteFont;
    ThemeColour m_colour;
    // The two widths last asked for: the column's, at which the row is
    // measured, and the cell's own, which rounding may make a pixel wider.
    mutable Wrapped m_wrapped[2];
};

// A secondary text cell: an optional symbol and one muted line. It draws
// both as a symbol view and a label beside it would, and is as large: a
// long table makes one or more on every row it shows while scrolling, and
// the label and its box cost more than the drawing.
class TableSecondary final : public QWidget {
    Q_OBJECT
public:
    TableSecondary(const QString &text, const std::optional<QString> &symbol, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    const std::optional<QString> &symbol() const { return m_symbol; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The text's own size, as a label of it takes.
    QSize textSize() const;

    QString m_text;
    std::optional<QString> m_symbol;
    // The text's size at the font it was measured in: a table asks a cell
    // for its size several times while it makes and places a row, and
    // laying the text out again on each ask was most of making one.
    mutable std::optional<QSize> m_textSize;
    mutable QFont m_measuredFont;
};

} // namespace quorl
