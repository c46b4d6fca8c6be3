#include "app/project_panel_position.h"

#include <array>
#include <cmath>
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

QRectF projectPanelFrame(ProjectPanelPosition position, QSizeF size, QRectF area, qreal margin)
{
    const qreal width = size.width();
    const qreal height = size.height();
    qreal x = 0;
    switch (position) {
    case ProjectPanelPosition::topLeft:
    case ProjectPanelPosition::bottomLeft:
        x = area.left() + margin;
        break;
    case ProjectPanelPosition::topMiddle:
    case ProjectPanelPosition::bottomMiddle:
        x = std::round(area.center().x() - width / 2);
        break;
    case ProjectPanelPosition::topRight:
    case ProjectPanelPosition::bottomRight:
        x = area.right() - width - margin;
        break;
    }
    const bool top = position == ProjectPanelPosition::topLeft || position == ProjectPanelPosition::topMiddle
                     || position == ProjectPanelPosition::topRight;
    const qreal y = top ? area.top() + margin : area.bottom() - height - margin;
    return QRectF(x, y, width, height);
}

} // namespace quorl
