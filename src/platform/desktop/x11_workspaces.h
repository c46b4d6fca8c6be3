#pragma once

class QWindow;

namespace quorl {

// Asks an X11 window manager to show `window` on every workspace: the
// desktop property set on the window itself, which a manager reads when
// the window is mapped, and the EWMH requests for a window already on
// screen. False, doing nothing, where the display is not X11 (Wayland,
// offscreen): a Wayland client cannot ask for this.
bool keepOnEveryWorkspace(QWindow &window);

} // namespace quorl
