#pragma once

#include <vector>

namespace quorl {

// The room the rows of a lazy column take: each row's height and the space
// above it, summed ahead, so the top of a row, the row at a point and the
// move of the rows below a measured row take a few steps and not a pass
// over every row; a column of a million rows scrolls and opens as one of a
// hundred does. A plain value, made on any thread: a big list makes its
// extents where its rows are worked out, off the main thread.
class LazyExtents {
public:
    LazyExtents() = default;
    // `heights`: each row's before its widget is made; `gaps`: the space
    // above each row, as many, the first row's not used.
    LazyExtents(std::vector<int> heights, std::vector<int> gaps);

    int count() const { return int(m_heights.size()); }
    int height(int row) const { return m_heights[std::size_t(row)]; }
    // From the first row's top.
    int top(int row) const;
    // The height of every row and space.
    int end() const { return m_end; }
    // The last row that starts at or above `y`; the first one above them all.
    int rowAt(int y) const;
    void setHeight(int row, int height);

private:
    // The sum of the extents (a row's space and height) of the rows before `row`.
    int before(int row) const;

    std::vector<int> m_heights;
    std::vector<int> m_gaps;
    // A Fenwick tree over the extents: entry i holds the sum of those of
    // the rows from i minus its lowest set bit up to i - 1.
    std::vector<int> m_sums;
    int m_end = 0;
};

} // namespace quorl
