#include "widgets/layout/lazy_extents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace quorl {
namespace {

// The tops a pass over every row gives: the plain sums the extents stand for.
std::vector<int> passedTops(const std::vector<int> &heights, const std::vector<int> &gaps)
{
    std::vector<int> tops;
    int top = 0;
    for (std::size_t row = 0; row < heights.size(); ++row) {
        top += row > 0 ? gaps[row] : 0;
        tops.push_back(top);
        top += heights[row];
    }
    tops.push_back(top);
    return tops;
}

int passedRowAt(const std::vector<int> &tops, int y)
{
    const auto after = std::upper_bound(tops.begin(), tops.end() - 1, y);
    return std::max(0, int(after - tops.begin()) - 1);
}

// Every top, the end and the row at every point of the content and past its
// ends agree with the pass over the rows.
void expectAsPassed(const LazyExtents &extents, const std::vector<int> &heights, const std::vector<int> &gaps,
                    const std::string &named)
{
    const std::vector<int> tops = passedTops(heights, gaps);
    ASSERT_EQ(extents.count(), int(heights.size())) << named;
    EXPECT_EQ(extents.end(), tops.back()) << named;
    for (int row = 0; row < extents.count(); ++row) {
        EXPECT_EQ(extents.top(row), tops[std::size_t(row)]) << named << ", row " << row;
        EXPECT_EQ(extents.height(row), heights[std::size_t(row)]) << named << ", row " << row;
    }
    for (int y = -5; y <= tops.back() + 5; ++y)
        EXPECT_EQ(extents.rowAt(y), passedRowAt(tops, y)) << named << ", y " << y;
}

TEST(LazyExtentsTest, TopsEndsAndRowsAtAPointAreThoseOfAPassOverTheRowsAlsoAfterRowsAreMeasured)
{
    struct Case {
        std::string name;
        std::vector<int> heights;
        std::vector<int> gaps;
        // Rows measured afterwards, and the heights they measure.
        std::vector<std::pair<int, int>> measured;
    };
    const std::vector<Case> cases = {
        {"one row", {30}, {7}, {{0, 12}}},
        {"rows of one height", std::vector<int>(16, 20), std::vector<int>(16, 4), {{0, 50}, {15, 1}, {7, 20}}},
        {"headers over files", {40, 20, 20, 20, 40, 20, 20}, {16, 9, 9, 9, 16, 9, 9}, {{3, 64}, {4, 10}, {6, 0}}},
        {"no gaps and empty rows", {0, 10, 0, 0, 10, 0, 5}, {0, 0, 0, 0, 0, 0, 0}, {{1, 0}, {3, 8}}},
        {"a count no power of two", std::vector<int>(37, 11), std::vector<int>(37, 3),
         {{36, 40}, {0, 2}, {18, 30}, {31, 0}}},
    };
    for (const Case &tried : cases) {
        LazyExtents extents(tried.heights, tried.gaps);
        expectAsPassed(extents, tried.heights, tried.gaps, tried.name);
        std::vector<int> heights = tried.heights;
        for (const auto &[row, height] : tried.measured) {
            extents.setHeight(row, height);
            heights[std::size_t(row)] = height;
            expectAsPassed(extents, heights, tried.gaps, tried.name + " measured");
        }
    }
    const LazyExtents none;
    EXPECT_EQ(none.count(), 0);
    EXPECT_EQ(none.end(), 0);
    EXPECT_EQ(none.rowAt(10), 0);
}

} // namespace
} // namespace quorl
