#pragma once

#include "conversations/composer/input_chip_model.h"
#include "lifecycle/engine/record/card_line.h"
#include "platform/theme/quorl_theme.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace quorl {

class ThemedLabel;

// The frame every lifecycle card shares: it pads the content, fills a
// rounded surface, outlines it, and tints it while selected or, else,
// while the pointer is over it. A foot (the card's lines) spans the card
// from edge to edge at its bottom.
class CardFrame final : public QWidget {
    Q_OBJECT
public:
    struct Padding {
        double leading, trailing, top, bottom;
    };
    static constexpr double radius = 12;
    static Padding padding(bool lean);

    CardFrame(QWidget *content, QWidget *foot, bool selected, bool lean, QWidget *parent = nullptr);

    bool selected() const { return m_selected; }
    bool lean() const { return m_lean; }
    bool hovered() const { return m_hover; }
    // The upper layer's colour and opacity: none when clear.
    struct Tint {
        ThemeColour colour;
        double opacity;
    };
    std::optional<Tint> tint() const;
    Tint outline() const;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_selected;
    bool m_lean;
    bool m_hover = false;
};

// A card's title row: the title, wrapping as far as it needs, and at its
// right the trailing item (the input chip, or a story's status circle),
// which keeps its width while the title gives way.
class CardTitle final : public QWidget {
    Q_OBJECT
public:
    // The chip of a card, compact and at most 163.2 wide.
    static QWidget *chipOf(const std::optional<InputChipModel> &chip, std::function<void(const QUuid &)> openInput);

    CardTitle(const QString &title, ThemeColour colour, QWidget *trailing, QWidget *parent = nullptr);

    ThemedLabel &title() const { return *m_title; }

private:
    ThemedLabel *m_title;
};

// The lines at a card's foot, one per subtask or story, each with its
// short stage word: green when finished, amber when it waits on the
// person, else muted. The name gives way to the stage word, cut short
// with an ellipsis. One widget draws every line: a board's cards hold
// thousands of lines, and a widget for each name and word cost more to
// make, lay out and delete than all the rest of the cards.
class CardLines final : public QWidget {
    Q_OBJECT
public:
    explicit CardLines(const std::vector<CardLine> &lines, QWidget *parent = nullptr);

    static ThemeColour stageColour(const CardLine &line);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    struct Line {
        QString name;
        QString stage;
        ThemeColour nameColour;
        ThemeColour stageColour;
        bool yours;
        // At the font of the moment: the name's width with room to spare,
        // the stage word's size, and the line's height with its margins.
        int nameWidth = 0;
        QSize stageSize{};
        int height = 0;
    };
    // Where a line's name and stage word go at the present width.
    struct Placed {
        QRect row, name, stage;
    };
    void measure() const;
    std::vector<Placed> placed() const;

    // Measured on first need and again when the font changes.
    mutable std::vector<Line> m_lines;
    mutable int m_nameHeight = 0;
    mutable bool m_measured = false;
    mutable QSize m_hint;
    mutable QSize m_least;
};

} // namespace quorl
