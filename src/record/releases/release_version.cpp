#include "record/releases/release_version.h"

#include "core/quorl_error.h"
#include "record/hash_combine.h"
#include "record/vocabulary/vocabulary_work.h"

#include <limits>
#include <vector>

namespace quorl {
namespace {

constexpr std::int64_t largestPart = std::numeric_limits<std::int64_t>::max();

std::optional<std::int64_t> parsePart(std::string_view piece)
{
    if (piece.empty())
        return std::nullopt;
    std::int64_t value = 0;
    for (const char c : piece) {
        if (c < '0' || c > '9')
            return std::nullopt;
        const int digit = c - '0';
        if (value > (largestPart - digit) / 10)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::vector<std::string_view> pieces(std::string_view text)
{
    std::vector<std::string_view> result;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        if (dot == std::string_view::npos) {
            result.push_back(text.substr(start));
            return result;
        }
        result.push_back(text.substr(start, dot - start));
        start = dot + 1;
    }
}

std::int64_t raised(std::int64_t part, const ReleaseVersion &latest, ReleaseKind kind)
{
    if (part == largestPart)
        throw QuorlError("No " + std::string(rawValue(kind)) + " version follows " + latest.description() + ".");
    return part + 1;
}

} // namespace

std::optional<ReleaseVersion> ReleaseVersion::parse(std::string_view text)
{
    if (text.starts_with('v'))
        text.remove_prefix(1);
    const std::vector<std::string_view> parts = pieces(text);
    if (parts.size() != 3)
        return std::nullopt;
    const auto major = parsePart(parts[0]);
    const auto minor = parsePart(parts[1]);
    const auto patch = parsePart(parts[2]);
    if (!major || !minor || !patch)
        return std::nullopt;
    return ReleaseVersion{*major, *minor, *patch};
}

ReleaseVersion ReleaseVersion::next(const std::optional<ReleaseVersion> &latest, ReleaseKind kind)
{
    switch (kind) {
    case ReleaseKind::major:
        return latest ? ReleaseVersion{raised(latest->major, *latest, kind), 0, 0} : ReleaseVersion{1, 0, 0};
    case ReleaseKind::minor:
        return latest ? ReleaseVersion{latest->major, raised(latest->minor, *latest, kind), 0}
                      : ReleaseVersion{0, 1, 0};
    case ReleaseKind::maintenance:
        return latest ? ReleaseVersion{latest->major, latest->minor, raised(latest->patch, *latest, kind)}
                      : ReleaseVersion{0, 0, 1};
    }
    return {};
}

std::string ReleaseVersion::description() const
{
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

} // namespace quorl

std::size_t std::hash<quorl::ReleaseVersion>::operator()(const quorl::ReleaseVersion &version) const noexcept
{
    std::size_t seed = 0;
    for (const std::int64_t part : {version.major, version.minor, version.patch})
        quorl::hashCombine(seed, std::hash<std::int64_t>{}(part));
    return seed;
}
