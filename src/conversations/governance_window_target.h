#pragma once

#include "governance/governance_library.h"

#include <QMetaType>
#include <QString>

#include <filesystem>

namespace quorl {

// What a pattern or principle window shows: one document of a project's
// library.
struct GovernanceWindowTarget {
    std::filesystem::path project;
    GovernanceKind kind = GovernanceKind::patterns;
    std::filesystem::path file;

    bool operator==(const GovernanceWindowTarget &) const = default;
};

QString windowIdentity(const GovernanceWindowTarget &target);

} // namespace quorl

Q_DECLARE_METATYPE(quorl::GovernanceWindowTarget)
