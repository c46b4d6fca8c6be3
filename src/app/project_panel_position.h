#pragma once

#include <QRectF>
#include <QSizeF>

#include <optional>
#include <string_view>

namespace quorl {

// Where on its screen the floating project panel sits.
enum class ProjectPanelPosition { topLeft, topMiddle, topRight, bottomLeft, bottomMiddle, bottomRight };

std::string_view rawValue(ProjectPanelPosition position);
std::optional<ProjectPanelPosition> projectPanelPositionFromRawValue(std::string_view text);

// The panel's frame of `size` in `area`, `margin` in from the area's edges
// at its corner or edge; in screen coordinates, y growing downwards. Only
// the middle positions are rounded, halves away from zero.
QRectF projectPanelFrame(ProjectPanelPosition position, QSizeF size, QRectF area, qreal margin);

} // namespace quorl
