#include "app/project_panel_position.h"

#include <array>
#include <utility>

namespace quorl {
namespace {

constexpr std::array<std::pair<ProjectPanelPosition, std::string_view>, 6> positionNames{{
    {ProjectPanelPosition::topLeft, "topLeft"},
    {ProjectPanelPosition::topMiddle, "topMiddle"},
    {ProjectPanelPosition::topRight, "topRight"},
    {ProjectPanelPosition::bottomLeft, "bottomLeft"},
    {ProjectPanelPosition::bottomMiddle, "bottomMiddle"},
    {ProjectPanelPosition::bottomRight, "bottomRight"},
}};

} // namespace

std::string_view rawValue(ProjectPanelPosition position)
{
    for (const auto &[candidate, name] : positionNames)
        if (candidate == position)
            return name;
    return {};
}

std::optional<ProjectPanelPosition> projectPanelPositionFromRawValue(std::string_view text)
{
    for (const auto &[position, name] : positionNames)
        if (name == text)
            return position;
    return std::nullopt;
}

} // namespace quorl
