#pragma once

#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quorl {

enum class ReleaseKind;

// The value of a release's "major.minor.patch" version text. Versions
// order part by part, as numbers, so 1.10.0 comes after 1.9.0.
struct ReleaseVersion {
    std::int64_t major = 0;
    std::int64_t minor = 0;
    std::int64_t patch = 0;

    // Nothing for text that is not a version. One leading lower-case "v" is
    // allowed; the text is not trimmed, and each part is ASCII digits only.
    static std::optional<ReleaseVersion> parse(std::string_view text);

    // The version that a release of `kind` gets after `latest`, or after
    // nothing at all. A part that cannot go up any further is refused.
    static ReleaseVersion next(const std::optional<ReleaseVersion> &latest, ReleaseKind kind);

    // Plain decimal parts without leading zeros or a "v": "1.4.0".
    std::string description() const;

    friend auto operator<=>(const ReleaseVersion &, const ReleaseVersion &) = default;
};

} // namespace quorl

template<>
struct std::hash<quorl::ReleaseVersion> {
    std::size_t operator()(const quorl::ReleaseVersion &version) const noexcept;
};
