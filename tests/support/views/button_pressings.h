#pragma once

#include "support/user_input.h"

#include <QPushButton>

#include <functional>
#include <vector>

namespace quorl::testing {

// A way a person presses a button, and whether the focus ring shows where
// the focus then stands: a click, which focuses the button as the mouse
// goes down, or Space on the button the keyboard had reached.
struct ButtonPressing {
    const char *name;
    Qt::FocusReason reason;
    std::function<void(QPushButton &)> press;
    bool ringed;
};

inline std::vector<ButtonPressing> buttonPressings()
{
    return {
        {"a click", Qt::MouseFocusReason, [](QPushButton &button) { mouseClick(&button, Qt::LeftButton); }, false},
        {"Space", Qt::TabFocusReason, [](QPushButton &button) { keyClick(&button, Qt::Key_Space); }, true},
    };
}

// Focuses the button as `pressing` would, then presses it.
inline void pressButton(QPushButton &button, const ButtonPressing &pressing)
{
    button.setFocus(pressing.reason);
    pressing.press(button);
}

} // namespace quorl::testing
