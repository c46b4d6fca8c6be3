#include "widgets/layout/lazy_extents.h"

#include <algorithm>

namespace quorl {

LazyExtents::LazyExtents(std::vector<int> heights, std::vector<int> gaps)
    : m_heights(std::move(heights)), m_gaps(std::move(gaps)), m_sums(m_heights.size() + 1, 0)
{
    m_gaps.resize(m_heights.size(), 0);
    if (!m_gaps.empty())
        m_gaps.front() = 0;
    const std::size_t count = m_heights.size();
    for (std::size_t index = 1; index <= count; ++index) {
        m_sums[index] += m_gaps[index - 1] + m_heights[index - 1];
        m_end += m_gaps[index - 1] + m_heights[index - 1];
        if (const std::size_t parent = index + (index & (~index + 1)); parent <= count)
            m_sums[parent] += m_sums[index];
    }
}

int LazyExtents::before(int row) const
{
    int sum = 0;
    for (auto index = std::size_t(row); index > 0; index &= index - 1)
        sum += m_sums[index];
    return sum;
}

int LazyExtents::top(int row) const
{
    return before(row) + m_gaps[std::size_t(row)];
}

int LazyExtents::rowAt(int y) const
{
    if (m_heights.empty() || y < 0)
        return 0;
    // The most rows whose extents all end at or above y: the row after them
    // holds y in its space or its height.
    const std::size_t count = m_heights.size();
    std::size_t whole = 0;
    int left = y;
    std::size_t step = 1;
    while (step * 2 <= count)
        step *= 2;
    for (; step > 0; step /= 2)
        if (whole + step <= count && m_sums[whole + step] <= left) {
            whole += step;
            left -= m_sums[whole];
        }
    if (whole == count)
        return int(count) - 1;
    // In the space above a row, y belongs to the row before it.
    return left >= m_gaps[whole] ? int(whole) : std::max(0, int(whole) - 1);
}

void LazyExtents::setHeight(int row, int height)
{
    const int change = height - m_heights[std::size_t(row)];
    if (change == 0)
        return;
    m_heights[std::size_t(row)] = height;
    m_end += change;
    for (auto index = std::size_t(row) + 1; index < m_sums.size(); index += index & (~index + 1))
        m_sums[index] += change;
}

} // namespace quorl
