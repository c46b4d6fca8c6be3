#pragma once

#include <optional>
#include <string>

namespace quorl {

// One plain fact of a record: a label and its value. Within a list the
// label is the fact's identity. A muted fact has no value and shows an em
// dash whatever its text.
struct LifecycleFact {
    std::string label;
    std::string text;
    std::optional<std::string> symbol;
    // Code-like: an address, a command, an identifier.
    bool mono = false;
    bool muted = false;
    std::optional<std::string> note;

    const std::string &id() const { return label; }
    bool operator==(const LifecycleFact &) const = default;
};

} // namespace quorl
