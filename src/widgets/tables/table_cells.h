#pragma once

#include <QFont>
#include <QWidget>

#include <optional>

namespace quorl {

class ThemedLabel;

// The usual title cell of a table: the title at its weight, in the row's
// text colour, over an optional muted note; both wrap.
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

private:
    ThemedLabel *m_title;
    ThemedLabel *m_note = nullptr;
};

// A secondary text cell: an optional symbol and one muted line.
class TableSecondary final : public QWidget {
    Q_OBJECT
public:
    TableSecondary(const QString &text, const std::optional<QString> &symbol, QWidget *parent = nullptr);
};

} // namespace quorl
