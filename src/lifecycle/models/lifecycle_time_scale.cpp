#include "lifecycle/models/lifecycle_time_scale.h"

#include "lifecycle/engine/snapshot/performance_chart.h"

#include <algorithm>
#include <chrono>

namespace quorl {

namespace {

constexpr double foldAtLeast = 1800;

bool busyKind(StretchKind kind)
{
    return kind != StretchKind::idle && kind != StretchKind::quorlClosed && kind != StretchKind::stopped;
}

} // namespace

double LifecycleTimeScale::seconds(Date date)
{
    return std::chrono::duration<double>(date.time_since_epoch()).count();
}

Date LifecycleTimeScale::date(double seconds)
{
    return Date(std::chrono::duration_cast<Date::duration>(std::chrono::duration<double>(seconds)));
}

LifecycleTimeScale::LifecycleTimeScale(double from, double to, const std::vector<Range> &busy, bool fold)
    : m_from(from), m_to(std::max(to, from + 1))
{
    if (!fold)
        return;
    std::vector<Range> clipped;
    for (const Range &range : busy) {
        const Range piece{std::max(range.first, m_from), std::min(range.second, m_to)};
        if (piece.first < piece.second)
            clipped.push_back(piece);
    }
    std::stable_sort(clipped.begin(), clipped.end(),
                     [](const Range &a, const Range &b) { return a.first < b.first; });
    double cursor = m_from;
    for (const Range &range : clipped) {
        if (range.first - cursor >= foldAtLeast)
            m_breaks.push_back({cursor, range.first});
        cursor = std::max(cursor, range.second);
    }
    if (m_to - cursor >= foldAtLeast)
        m_breaks.push_back({cursor, m_to});
}

LifecycleTimeScale::LifecycleTimeScale(const PerformanceChart &chart, const std::vector<PerformanceRow> &rows,
                                       bool fold)
    : LifecycleTimeScale(seconds(chart.from), seconds(chart.to),
                         [&] {
                             std::vector<Range> busy;
                             for (const PerformanceRow &row : rows)
                                 for (const PerformanceSegment &segment : row.segments)
                                     if (busyKind(segment.kind))
                                         busy.push_back({seconds(segment.start), seconds(segment.end)});
                             return busy;
                         }(),
                         fold)
{
}

double LifecycleTimeScale::x(double t) const
{
    const double span = m_to - m_from;
    double fraction = 0;
    if (m_breaks.empty()) {
        fraction = (t - m_from) / span;
    } else {
        const double n = double(m_breaks.size());
        const double share = std::min(0.3 / n, 0.012);
        double folded = 0;
        for (const Range &gap : m_breaks)
            folded += gap.second - gap.first;
        const double unfolded = std::max(span - folded, 1.0);
        const double g = share * unfolded / (1 - share * n);
        double d = t - m_from;
        for (const Range &gap : m_breaks) {
            if (gap.second <= t)
                d -= gap.second - gap.first - g;
            else if (gap.first < t)
                d -= (t - gap.first) - g * (t - gap.first) / (gap.second - gap.first);
        }
        fraction = d / (unfolded + n * g);
    }
    return std::clamp(fraction, 0.0, 1.0);
}

double LifecycleTimeScale::time(double at) const
{
    double low = m_from;
    double high = m_to;
    for (int step = 0; step < 45; ++step) {
        const double mid = (low + high) / 2;
        if (x(mid) < at)
            low = mid;
        else
            high = mid;
    }
    return (low + high) / 2;
}

} // namespace quorl
