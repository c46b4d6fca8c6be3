#pragma once

#include "platform/desktop/desktop_files.h"

namespace quorl::testing {

// A desktop that opens nothing, for views that are only drawn or whose
// openings the test does not follow.
class InertDesktopFiles final : public DesktopFiles {
public:
    bool open(const QUrl &) override { return true; }
};

} // namespace quorl::testing
