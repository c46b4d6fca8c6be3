#pragma once

#include <functional>

namespace quorl {

class SharedTerminalWindow;

// What the terminal views give the model that keeps the shared terminals: a
// window for each shared terminal when it is made, and the desktop's beep
// for a terminal's bell. Headless, neither happens. Owned here so the
// terminal views fill it in without knowing the model.
struct TerminalPresentation {
    std::function<void(SharedTerminalWindow &)> presentTerminalWindow;
    std::function<void()> beep;
};

} // namespace quorl
