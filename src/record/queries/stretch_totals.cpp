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
    add(stretch.kind, stretch.seconds(from, to), stretch.tokens);
}

void StretchTotals::add(StretchKind kind, double duration, const TokenCount &stretchTokens)
{
    if (duration > 0)
        seconds[kind] += duration;
    tokens += stretchTokens;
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
