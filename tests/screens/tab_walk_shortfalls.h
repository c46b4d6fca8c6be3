#pragma once

class QString;

namespace quorl::testing {

// Whether the scene ("area/name") is one whose walk with Tab is known to
// fall short still; its faults are told but do not fail it.
bool knownTabWalkShortfall(const QString &scene);

} // namespace quorl::testing
