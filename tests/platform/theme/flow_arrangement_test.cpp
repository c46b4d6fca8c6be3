#include "platform/theme/flow_arrangement.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(FlowArrangementTest, WrapsWhenTheNextChildWouldRunPastTheWidth)
{
    struct Case {
        const char *name;
        std::vector<QSizeF> sizes;
        double width;
        std::vector<QPointF> points;
        QSizeF size;
    };
    const Case cases[] = {
        {"no children", {}, 320, {}, {0, 0}},
        {"third ends exactly at the width", {{100, 20}, {100, 20}, {100, 20}}, 320, {{0, 0}, {110, 0}, {220, 0}},
         {320, 20}},
        {"third one point over", {{100, 20}, {100, 20}, {100, 20}}, 319, {{0, 0}, {110, 0}, {0, 30}}, {210, 50}},
        {"oversize child stays first on its line", {{500, 20}}, 320, {{0, 0}}, {500, 20}},
        {"oversize child after another", {{100, 20}, {500, 24}}, 320, {{0, 0}, {0, 30}}, {500, 54}},
        {"tallest child sets the line", {{100, 20}, {100, 30}, {200, 10}}, 300, {{0, 0}, {110, 0}, {0, 40}},
         {210, 50}},
        {"open width wraps at 600", {{290, 10}, {290, 10}, {290, 10}}, 600, {{0, 0}, {300, 0}, {0, 20}}, {590, 30}},
    };
    for (const Case &test : cases) {
        const FlowArrangement arrangement = flowPositions(test.sizes, test.width, 10);
        EXPECT_EQ(arrangement.points, test.points) << test.name;
        EXPECT_EQ(arrangement.size, test.size) << test.name;
    }
}

} // namespace
} // namespace quorl
