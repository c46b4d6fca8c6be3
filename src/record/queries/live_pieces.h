#pragma once

#include <algorithm>
#include <vector>

namespace quorl {

// The live ones of a story's subtasks or an epic's phases, in the order of
// their positions, equal positions keeping the order they came in; pointers
// into `pieces`, which may be taken from where the list is not const. They
// mostly come in that order already, and a stable sort asks for a buffer
// even for a list in order: the bars and entries of every story are made.
template<typename Pieces>
auto livePiecesInOrder(Pieces &pieces)
{
    using Pointer = decltype(&*pieces.begin());
    std::vector<Pointer> ordered;
    ordered.reserve(pieces.size());
    for (auto &piece : pieces)
        if (!piece.deletedAt)
            ordered.push_back(&piece);
    const auto before = [](Pointer lhs, Pointer rhs) { return lhs->position < rhs->position; };
    if (!std::is_sorted(ordered.begin(), ordered.end(), before))
        std::stable_sort(ordered.begin(), ordered.end(), before);
    return ordered;
}

} // namespace quorl
