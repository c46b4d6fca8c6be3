#include "widgets/buttons/button_looks.h"

#include "platform/theme/contrast.h"
#include "platform/theme/quorl_theme.h"
#include "platform/views/plain_message_box.h"
#include "widgets/style/lifecycle_style.h"

#include <QPushButton>

namespace quorl {

QColor affirmativeFill(const QPalette &palette, bool pressed)
{
    // The success green is a fill colour that white words hold only 3.3:1
    // on, so under them it deepens; pressed, it deepens further, as a fade
    // towards a light page would take the words below the ratio again.
    const QColor fill = fillUnder(LifecycleStyle::success.in(palette), Qt::white, 4.5);
    return pressed ? fill.darker(115) : fill;
}

namespace LifecycleParts {

ButtonLook::ButtonLook(Size size, bool good) : ButtonPaintStyle(true), m_size(size), m_good(good) {}

ButtonPaint ButtonLook::paint(const QPalette &palette, State state) const
{
    using namespace LifecycleStyle;
    const bool regular = m_size == Size::regular;
    ButtonPaint look;
    look.font = QuorlTheme::font(regular ? 14.4 : 11, QFont::Medium);
    look.label = m_good ? QColor(Qt::white) : foreground.in(palette);
    if (m_good)
        look.fill = affirmativeFill(palette, state.pressed);
    else
        look.fill = state.pressed ? faded(muted.in(palette), 0.6) : QColor(Qt::transparent);
    look.outline = m_good ? affirmativeFill(palette, false) : border.in(palette);
    look.paddingX = regular ? 12 : 9.6;
    look.height = regular ? 31.2 : 26.4;
    return look;
}

} // namespace LifecycleParts

VerdictButtonStyle::VerdictButtonStyle(Style style) : ButtonPaintStyle(true), m_style(style) {}

ButtonPaint VerdictButtonStyle::paint(const QPalette &palette, State state) const
{
    using namespace LifecycleStyle;
    ButtonPaint look;
    look.font = QuorlTheme::font(15.6, QFont::Medium);
    look.paddingX = 16.8;
    look.paddingY = 7.2;
    switch (m_style) {
    case Style::plain:
        look.label = foreground.in(palette);
        look.outline = border.in(palette);
        look.fill = state.pressed ? faded(muted.in(palette), 0.6) : QColor(Qt::transparent);
        break;
    case Style::good:
        look.label = Qt::white;
        look.outline = affirmativeFill(palette, false);
        look.fill = affirmativeFill(palette, state.pressed);
        break;
    case Style::primary:
        look.label = onPrimary.in(palette);
        look.outline = primary.in(palette);
        look.fill = faded(primary.in(palette), state.pressed ? 0.85 : 1);
        break;
    }
    return look;
}

IconButtonStyle::IconButtonStyle() : ButtonPaintStyle(false) {}

ButtonPaint IconButtonStyle::paint(const QPalette &palette, State state) const
{
    using namespace LifecycleStyle;
    ButtonPaint look;
    look.font = QuorlTheme::font(14.4);
    look.label = (state.hovered ? foreground : mutedForeground).in(palette);
    look.fill = state.hovered ? faded(muted.in(palette), 0.6) : QColor(Qt::transparent);
    look.outline = Qt::transparent;
    look.radius = 12;
    look.square = 33.6;
    return look;
}

QPushButton *verdictButton(const QString &title, VerdictButtonStyle::Style style, QWidget *parent)
{
    auto *button = new QPushButton(title, parent);
    button->setFont(QuorlTheme::font(13));
    return inVerdictLook(button, style);
}

QPushButton *inVerdictLook(QPushButton *button, VerdictButtonStyle::Style style)
{
    (new VerdictButtonStyle(style))->apply(*button);
    return button;
}

void drawAlertButtonsInVerdictLooks()
{
    PlainMessageBox::setButtonLook([](QPushButton &button, bool isDefault) {
        // Once: a box shown again keeps the look it has.
        if (qobject_cast<VerdictButtonStyle *>(button.style()))
            return;
        inVerdictLook(&button, isDefault ? VerdictButtonStyle::Style::primary : VerdictButtonStyle::Style::plain);
    });
}

} // namespace quorl
