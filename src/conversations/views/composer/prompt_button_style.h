#pragma once

#include "widgets/buttons/button_paint.h"

class QPushButton;
class QString;

namespace quorl {

// The compact rounded buttons of the lifecycle prompts above the composer:
// the affirmative form filled in the success colour, the plain one
// outlined on the background. Half opacity when disabled.
class PromptButtonStyle final : public ButtonPaintStyle {
    Q_OBJECT
public:
    explicit PromptButtonStyle(bool good);

    ButtonPaint paint(const QPalette &palette, State state) const override;

    // A push button titled `title` in this look.
    static QPushButton *button(const QString &title, bool good);

private:
    bool m_good;
};

} // namespace quorl
