#pragma once

#include <sys/types.h>

namespace quorl {

// Whether a live process other than the group's leader is still in the
// process group `group`: the helpers a child started, which outlive it
// when it ends first. Reads the system's process table; true when that
// cannot be read, so that a caller keeping the group's id for a later kill
// keeps it.
bool groupHasOtherMembers(pid_t group);

} // namespace quorl
