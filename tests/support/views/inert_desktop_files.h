#pragma once

#include "platform/desktop/desktop_files.h"

namespace quorl::testing {

// A desktop that opens nothing, for views that are only drawn or whose
// openings the test does not follow.
class InertDesktopFiles final : public DesktopFiles {
public:
    void open(const QUrl &, QObject &, DesktopOpenFailed) override {}
};

} // namespace quorl::testing
