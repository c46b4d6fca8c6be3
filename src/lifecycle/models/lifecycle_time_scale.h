#pragma once

#include "core/time/date.h"

#include <utility>
#include <vector>

namespace quorl {

struct PerformanceChart;
struct PerformanceRow;

// The performance chart's shared time axis: a time of the window to a
// fraction of the bar's width and back. With folding on, every quiet gap
// of half an hour or more becomes a narrow break, so the busy time gets
// the width. Times are seconds since the epoch.
class LifecycleTimeScale {
public:
    using Range = std::pair<double, double>;

    LifecycleTimeScale(double from, double to, const std::vector<Range> &busy, bool fold);
    // The chart's window; busy where any of the rows has a segment of a
    // kind that is not idle, closed or stopped.
    LifecycleTimeScale(const PerformanceChart &chart, const std::vector<PerformanceRow> &rows, bool fold);

    static double seconds(Date date);
    static Date date(double seconds);

    double from() const { return m_from; }
    double to() const { return m_to; }
    const std::vector<Range> &breaks() const { return m_breaks; }

    // 0 … 1, clamped.
    double x(double t) const;
    double x(Date t) const { return x(seconds(t)); }
    // The time under a fraction of the width, by bisection.
    double time(double at) const;

private:
    double m_from;
    double m_to;
    std::vector<Range> m_breaks;
};

} // namespace quorl
