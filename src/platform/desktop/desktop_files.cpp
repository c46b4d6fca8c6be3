#include "platform/desktop/desktop_files.h"

namespace quorl {

void SystemDesktopFiles::open(const QUrl &file, QObject &caller, DesktopOpenFailed failed)
{
    openOnDesktop(file, caller, std::move(failed));
}

} // namespace quorl
