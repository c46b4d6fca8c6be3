#pragma once

#include "record/vocabulary/vocabulary_requests.h"

#include <QUuid>

#include <cstddef>
#include <functional>

#include <optional>
#include <string>

namespace quorl {

// What an input chip shows of the input that waits on the person.
struct InputChipModel {
    InputKind kind;
    std::optional<std::string> surface;
    std::optional<QUuid> input;
    // A question that can wait.
    bool soon = false;
    std::optional<std::string> word;

    bool operator==(const InputChipModel &) const = default;
};

} // namespace quorl

template<>
struct std::hash<quorl::InputChipModel> {
    std::size_t operator()(const quorl::InputChipModel &chip) const noexcept;
};
