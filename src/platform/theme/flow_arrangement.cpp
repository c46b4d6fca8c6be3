#include "platform/theme/flow_arrangement.h"

#include <algorithm>

namespace quorl {

FlowArrangement flowPositions(std::span<const QSizeF> sizes, double width, double spacing)
{
    FlowArrangement result;
    double x = 0;
    double y = 0;
    double lineHeight = 0;
    double right = 0;
    for (const QSizeF &size : sizes) {
        if (x > 0 && x + size.width() > width) {
            y += lineHeight + spacing;
            x = 0;
            lineHeight = 0;
        }
        result.points.emplace_back(x, y);
        right = std::max(right, x + size.width());
        lineHeight = std::max(lineHeight, size.height());
        x += size.width() + spacing;
    }
    result.size = QSizeF(right, y + lineHeight);
    return result;
}

} // namespace quorl
