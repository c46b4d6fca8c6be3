#include "conversations/composer/input_chip_model.h"

#include "record/hash_combine.h"

#include <QHashFunctions>

namespace {

template<typename T>
std::size_t optionalHash(const std::optional<T> &value)
{
    return value ? std::hash<T>()(*value) : 0;
}

} // namespace

std::size_t std::hash<quorl::InputChipModel>::operator()(const quorl::InputChipModel &chip) const noexcept
{
    std::size_t seed = std::hash<quorl::InputKind>()(chip.kind);
    quorl::hashCombine(seed, optionalHash(chip.surface));
    quorl::hashCombine(seed, chip.input ? qHash(*chip.input) : 0);
    quorl::hashCombine(seed, std::hash<bool>()(chip.soon));
    quorl::hashCombine(seed, optionalHash(chip.word));
    return seed;
}
