#pragma once

#include "platform/theme/quorl_theme.h"

#include <QFont>
#include <QString>
#include <QWidget>

#include <optional>

namespace quorl {

// The icon-and-title row that the fact and input chips share: the icon, 4 px,
// then the title on one line, centred vertically.
struct ChipLabelStyle {
    static constexpr double spacing = 4;
};

// What a chip, pill or tag draws, from the inside out: an optional leading
// mark (a child widget), an optional symbol, the title on one line, padding
// at the sides, a fixed height, an outline drawn inside its bounds and an
// optional fill.
struct ChipLook {
    QString text;
    QString symbol;
    double symbolSize = 10;
    QFont font;
    ThemeColour colour;
    std::optional<ThemeColour> outline;
    double outlineOpacity = 1;
    std::optional<ThemeColour> fill;
    double fillOpacity = 1;
    double padding = 8;
    double height = 20;
    double spacing = ChipLabelStyle::spacing;
    // Half the height or more draws a capsule.
    double radius = 6;
    // The chip may be narrowed below its ideal width, its title then cut
    // with an ellipsis; otherwise it keeps its ideal size.
    bool shrinks = false;
};

class ChipView : public QWidget {
    Q_OBJECT
public:
    explicit ChipView(ChipLook look, QWidget *parent = nullptr);

    const ChipLook &look() const { return m_look; }
    // The title as drawn in the present width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    // A mark drawn before the symbol and title, such as the pill's run dot.
    void setLeading(QWidget *mark);

    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    double leadingWidth() const;
    double titleWidth() const;

    ChipLook m_look;
    QWidget *m_leading = nullptr;
    // The title's width in the look's font, which never changes: a table
    // asks a chip for its size several times while it makes and places a
    // row, and shaping the title on each ask was most of making one.
    mutable std::optional<double> m_titleWidth;
};

} // namespace quorl
