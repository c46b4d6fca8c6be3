#pragma once

#include <QFont>
#include <QWidget>

#include <optional>

namespace quorl {

class ThemedLabel;

// The usual title cell of a table: the title at its weight, in the row's
// text colour, over an optional muted note; both wrap. It places its two
// labels itself and keeps their wrapped heights by width: a box layout
// would measure the wrapped texts several times over (its natural, least
// and one-line sizes) for each row a long table makes while scrolling.
class TableTitle final : public QWidget {
    Q_OBJECT
public:
    TableTitle(const QString &text, const std::optional<QString> &note, QFont::Weight weight,
               QWidget *parent = nullptr);

    // A muted row draws its title muted; the note is muted in every row.
    void setMuted(bool muted);
    ThemedLabel &title() const { return *m_title; }
    ThemedLabel *note() const { return m_note; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The labels' heights at one width.
    struct Wrapped {
        int width = -1;
        int title = 0;
        int note = 0;
    };
    const Wrapped &wrappedAt(int width) const;

    ThemedLabel *m_title;
    ThemedLabel *m_note = nullptr;
    // The two widths last asked for: the column's, at which the row is
    // measured, and the cell's own, which rounding may make a pixel wider.
    mutable Wrapped m_wrapped[2];
};

// A secondary text cell: an optional symbol and one muted line.
class TableSecondary final : public QWidget {
    Q_OBJECT
public:
    TableSecondary(const QString &text, const std::optional<QString> &symbol, QWidget *parent = nullptr);
};

} // namespace quorl
