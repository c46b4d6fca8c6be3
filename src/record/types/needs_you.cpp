#include "record/types/needs_you.h"

#include <QHash>

#include <algorithm>
#include <utility>

namespace quorl {
namespace {

// Earliest opened first; then the inputs of one surface are drawn up to
// the place of the earliest of them. An input without a surface stands
// alone.
std::vector<const Input *> grouped(const std::vector<const Input *> &part)
{
    std::vector<std::pair<std::size_t, const Input *>> sorted;
    for (std::size_t position = 0; position < part.size(); ++position)
        sorted.emplace_back(position, part[position]);
    std::sort(sorted.begin(), sorted.end(), [](const auto &lhs, const auto &rhs) {
        if (lhs.second->openedAt != rhs.second->openedAt)
            return lhs.second->openedAt < rhs.second->openedAt;
        return lhs.first < rhs.first;
    });
    std::vector<std::vector<const Input *>> groups;
    QHash<QUuid, std::size_t> groupOfSurface;
    for (const auto &[position, input] : sorted) {
        if (input->surfaceID) {
            const auto found = groupOfSurface.constFind(*input->surfaceID);
            if (found != groupOfSurface.constEnd()) {
                groups[*found].push_back(input);
                continue;
            }
            groupOfSurface.insert(*input->surfaceID, groups.size());
        }
        groups.push_back({input});
    }
    std::vector<const Input *> ordered;
    ordered.reserve(part.size());
    for (const auto &group : groups)
        ordered.insert(ordered.end(), group.begin(), group.end());
    return ordered;
}

} // namespace

bool NeedsYou::holdsSomethingUp(const Input &input)
{
    return input.holdsUp || input.holds;
}

std::vector<const Input *> NeedsYou::inOrder(const std::vector<Input> &inputs)
{
    std::vector<const Input *> holding;
    std::vector<const Input *> others;
    for (const Input &input : inputs)
        if (input.isOpen())
            (holdsSomethingUp(input) ? holding : others).push_back(&input);
    std::vector<const Input *> ordered = grouped(holding);
    const std::vector<const Input *> rest = grouped(others);
    ordered.insert(ordered.end(), rest.begin(), rest.end());
    return ordered;
}

std::vector<Input> NeedsYou::order(const std::vector<Input> &inputs)
{
    std::vector<Input> ordered;
    for (const Input *input : inOrder(inputs))
        ordered.push_back(*input);
    return ordered;
}

} // namespace quorl
