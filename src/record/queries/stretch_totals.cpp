#include "record/queries/stretch_totals.h"

#include <utility>

namespace quorl {

StretchTotals::StretchTotals(std::map<StretchKind, double> seconds, TokenCount tokens)
    : seconds(std::move(seconds)), tokens(tokens)
{
}

StretchTotals::StretchTotals(const std::vector<Stretch> &stretches, std::optional<Date> from, Date to)
{
    for (const Stretch &stretch : stretches)
        add(stretch, from, to);
}

void StretchTotals::add(const Stretch &stretch, std::optional<Date> from, Date to)
{
    if (stretch.deletedAt)
        return;
    if (const double duration = stretch.seconds(from, to); duration > 0)
        seconds[stretch.kind] += duration;
    tokens += stretch.tokens;
}

double StretchTotals::operator[](StretchKind kind) const
{
    const auto found = seconds.find(kind);
    return found == seconds.end() ? 0 : found->second;
}

double StretchTotals::total() const
{
    double sum = 0;
    for (const auto &[kind, value] : seconds)
        sum += value;
    return sum;
}

StretchTotals StretchTotals::operator+(const StretchTotals &other) const
{
    StretchTotals sum = *this;
    sum += other;
    return sum;
}

StretchTotals &StretchTotals::operator+=(const StretchTotals &other)
{
    for (const auto &[kind, value] : other.seconds)
        seconds[kind] += value;
    tokens += other.tokens;
    return *this;
}

} // namespace quorl
