#pragma once

#include <QUuid>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace quorl {

// Ordered maps of ids compare whole ids at every step, which the reads of a
// large record felt; a hash finds the bucket in one step. The hash folds
// the id's two halves with a multiply: the map hashes a key again for
// every entry it passes in a bucket, and Qt's hash of an id cost more
// than the lookups around it.
struct IdHash {
    std::size_t operator()(const QUuid &id) const noexcept
    {
        static_assert(sizeof(QUuid) == 16);
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        std::memcpy(&high, &id, sizeof high);
        std::memcpy(&low, reinterpret_cast<const char *>(&id) + sizeof high, sizeof low);
        return std::size_t((high ^ (low * 0x9E3779B97F4A7C15ull)) * 0x9E3779B97F4A7C15ull);
    }
};

template<typename V>
using IdMap = std::unordered_map<QUuid, V, IdHash>;
using IdSet = std::unordered_set<QUuid, IdHash>;

} // namespace quorl
