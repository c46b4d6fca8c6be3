#pragma once

#include "widgets/buttons/button_paint.h"

class QPushButton;
class QString;
class QWidget;

namespace quorl {

// The fill of a green button with white words on it, at rest or pressed.
QColor affirmativeFill(const QPalette &palette, bool pressed);

namespace LifecycleParts {

// The ordinary text buttons of the lifecycle windows, in two sizes, green
// for the affirmative one.
class ButtonLook final : public ButtonPaintStyle {
    Q_OBJECT
public:
    enum class Size { regular, small };

    ButtonLook(Size size, bool good);

    ButtonPaint paint(const QPalette &palette, State state) const override;

private:
    Size m_size;
    bool m_good;
};

} // namespace LifecycleParts

// The verdict and decision buttons.
class VerdictButtonStyle final : public ButtonPaintStyle {
    Q_OBJECT
public:
    enum class Style { plain, good, primary };

    explicit VerdictButtonStyle(Style style);

    ButtonPaint paint(const QPalette &palette, State state) const override;

private:
    Style m_style;
};

// A text button of the windows' forms and cards, in one of those styles and
// the theme's font, in place of the desktop's stock one.
QPushButton *verdictButton(const QString &title, VerdictButtonStyle::Style style, QWidget *parent = nullptr);
// Gives a push button made elsewhere that look, plain unless told; the
// button, so that the look goes on where it is made.
QPushButton *inVerdictLook(QPushButton *button, VerdictButtonStyle::Style style = VerdictButtonStyle::Style::plain);

// Gives the buttons of every alert and question those looks as it shows:
// its default button the primary one, the others plain. Called once, as
// the application starts.
void drawAlertButtonsInVerdictLooks();

// The small square icon buttons of pop-out heads: muted until the pointer
// is over them, which also fills them.
class IconButtonStyle final : public ButtonPaintStyle {
    Q_OBJECT
public:
    IconButtonStyle();

    ButtonPaint paint(const QPalette &palette, State state) const override;
};

} // namespace quorl
