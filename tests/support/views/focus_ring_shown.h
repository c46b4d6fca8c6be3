#pragma once

#include "platform/theme/contrast.h"
#include "widgets/style/focus_ring.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace quorl::testing {

// Whether the control, drawn as it shows on screen with its children (the
// ring among them), carries the focus ring: halfway down its left side,
// clear of the rounded corners, where the ring runs, is in the ring's
// colour.
inline bool paintsFocusRing(QWidget &control)
{
    const QImage shown = control.grab().toImage();
    if (shown.isNull())
        return false;
    const QColor ring = FocusRing::colourOn(control);
    const int ratio = int(shown.devicePixelRatio());
    const QColor edge = shown.pixelColor(QPoint(int(FocusRing::inset) * ratio, shown.height() / 2));
    return contrastRatio(edge, ring) < 1.2;
}

} // namespace quorl::testing
