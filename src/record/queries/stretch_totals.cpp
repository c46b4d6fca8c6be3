#include "record/queries/stretch_totals.h"

#include <utility>

namespace quorl {

StretchTotals::StretchTotals(std::map<StretchKind, double> seconds, TokenCount tokens)
    : seconds(std::move(seconds)), tokens(tokens)
{
}

StretchTotals::StretchTotals(const std::vector<Stretch> &stretches, std::optional<Date> from, Date to)
{
    for (const Stretch &stretch : stretches) {
        if (stretch.deletedAt)
            continue;
        if (const double duration = stretch.seconds(from, to); duration > 0)
            seconds[stretch.kind] += duration;
        tokens += stretch.tokens;
    }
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
    for (const auto &[kind, value] : other.seconds)
        sum.seconds[kind] += value;
    sum.tokens += other.tokens;
    return sum;
}

} // namespace quorl
