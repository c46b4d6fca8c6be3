#pragma once

class QAbstractButton;
class QColor;

namespace quorl {

// The prominent form of a standard button: filled with `fill`, or the form
// of its hue that `label` reads on, its title in `label`. A disabled button
// keeps the style's own disabled colours, so it never looks pressable.
void tintButton(QAbstractButton &button, const QColor &fill, const QColor &label);

} // namespace quorl
