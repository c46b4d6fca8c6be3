#pragma once

#include "platform/theme/contrast.h"
#include "widgets/style/focus_ring.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace quorl::testing {

// Whether the control, drawn as it shows on screen with its children (the
// ring among them), carries the focus ring: the middle of its left edge,
// inside the ring's width and clear of the rounded corners, is in the ring's
// colour.
inline bool paintsFocusRing(QWidget &control)
{
    const QImage shown = control.grab().toImage();
    if (shown.isNull())
        return false;
    const QColor ring = FocusRing::colourOn(control);
    const QColor edge = shown.pixelColor(QPoint(1 * int(shown.devicePixelRatio()), shown.height() / 2));
    return contrastRatio(edge, ring) < 1.2;
}

} // namespace quorl::testing
