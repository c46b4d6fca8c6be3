#pragma once

#include <QColor>
#include <QFont>
#include <QProxyStyle>

#include <optional>

class QAbstractButton;

namespace quorl {

// What a button look draws in one state: a rounded fill and outline under
// the label (its text, or its icon tinted in the label colour).
struct ButtonPaint {
    QFont font;
    QColor label;
    QColor fill;
    QColor outline;
    double radius = 10;
    double paddingX = 0;
    double paddingY = 0;
    // A fixed height; otherwise the label's height and the padding.
    std::optional<double> height;
    // A fixed square; otherwise the label's width and the padding.
    std::optional<double> square;
};

// A button look, given to a push button as its style: the button keeps its
// own label and action, takes the look's ideal size and never stretches.
class ButtonPaintStyle : public QProxyStyle {
    Q_OBJECT
public:
    // Gives `button` this look; the button owns it from then on.
    void apply(QAbstractButton &button);

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;

    struct State {
        bool pressed;
        bool hovered;
    };
    virtual ButtonPaint paint(const QPalette &palette, State state) const = 0;

protected:
    // A disabled button is drawn at half opacity, unless the look has no
    // disabled form.
    explicit ButtonPaintStyle(bool fadesWhenDisabled);

private:
    bool m_fadesWhenDisabled;
};

} // namespace quorl
