#pragma once

#include <optional>
#include <string_view>

namespace quorl {

// Where on its screen the floating project panel sits.
enum class ProjectPanelPosition { topLeft, topMiddle, topRight, bottomLeft, bottomMiddle, bottomRight };

std::string_view rawValue(ProjectPanelPosition position);
std::optional<ProjectPanelPosition> projectPanelPositionFromRawValue(std::string_view text);

} // namespace quorl
