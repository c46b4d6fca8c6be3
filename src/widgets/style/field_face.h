#pragma once

class QWidget;

namespace quorl {

// Draws a combo box, a spin box or a date and time field on the kit's own
// face, as the page bar's controls and the kit's fields are drawn: the
// rounded ground with its hairline border, a chevron for the choices and
// small chevrons for the steps, in place of the platform's square frame.
// Called once the field is made; the field keeps its text and its keys.
void drawOnFieldFace(QWidget &field);

// Whether `field` is drawn on that face.
bool drawsOnFieldFace(const QWidget &field);

} // namespace quorl
