#pragma once

#include "governance/governance_library.h"

#include <QMetaType>
#include <QString>

#include <cstddef>
#include <filesystem>
#include <functional>

namespace quorl {

class JSONValue;
class OrderedJSON;

// What a pattern or principle window shows: one document of a project's
// library. Equality is exact, path for path: equal targets share a window,
// and the same file written another way is another target.
struct GovernanceWindowTarget {
    std::filesystem::path project;
    GovernanceKind kind = GovernanceKind::patterns;
    std::filesystem::path file;

    // "project", "kind" and "file", in that order; the two paths as file
    // URLs, the kind as its raw text.
    OrderedJSON encoded() const;
    // Throws DecodingError for a missing or mistyped key, a kind that is
    // neither library, or a URL that is not a file URL.
    static GovernanceWindowTarget decoded(const JSONValue &value);

    bool operator==(const GovernanceWindowTarget &) const = default;
};

QString windowIdentity(const GovernanceWindowTarget &target);

} // namespace quorl

Q_DECLARE_METATYPE(quorl::GovernanceWindowTarget)

template<>
struct std::hash<quorl::GovernanceWindowTarget> {
    std::size_t operator()(const quorl::GovernanceWindowTarget &target) const noexcept;
};
