#pragma once

class QWidget;

namespace quorl {

// Opens `window` with the keyboard on its first control in reading order,
// scrolled into view. A window drawn from reads shows its first controls
// only once they arrive: Qt, activating it, found nothing to focus (the
// window answered no key until clicked into) or the one control there
// already, wherever it stood (a field below the fold). Until the person
// presses a key, clicks or scrolls in it, each control that shows ahead of
// the focused one in reading order takes the keyboard in its stead. Where
// the window gives the focus itself (a field it names, a conversation's
// question as it arrives), that stands, and the window is left alone from
// then on; coming to the front again changes nothing. The window, or the
// content the scene registry makes a window of, calls it once as it is
// made.
void focusFirstControlOnOpening(QWidget &window);

} // namespace quorl
