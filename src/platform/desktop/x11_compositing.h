#pragma once

namespace quorl {

// Whether the desktop blends a see-through window with what lies behind
// it. On X11 only while a compositing manager holds the screen's selection;
// always on Wayland, whose server is the compositor; never offscreen, where
// nothing lies behind.
bool desktopBlendsWindows();

} // namespace quorl
