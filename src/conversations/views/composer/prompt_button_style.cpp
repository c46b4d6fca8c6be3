#include "conversations/views/composer/prompt_button_style.h"

#include "platform/theme/quorl_theme.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/style/lifecycle_style.h"

#include <QPushButton>

namespace quorl {

PromptButtonStyle::PromptButtonStyle(bool good) : ButtonPaintStyle(true), m_good(good) {}

ButtonPaint PromptButtonStyle::paint(const QPalette &palette, State state) const
{
    using namespace LifecycleStyle;
    ButtonPaint look;
    look.font = QuorlTheme::font(12, QFont::Medium);
    look.label = m_good ? QColor(Qt::white) : foreground.in(palette);
    look.fill = m_good ? affirmativeFill(palette, state.pressed) : background.in(palette);
    look.outline = m_good ? affirmativeFill(palette, false) : border.in(palette);
    look.radius = 8;
    look.paddingX = 10;
    look.height = 26;
    return look;
}

QPushButton *PromptButtonStyle::button(const QString &title, bool good)
{
    auto *button = new QPushButton(title);
    (new PromptButtonStyle(good))->apply(*button);
    return button;
}

} // namespace quorl
