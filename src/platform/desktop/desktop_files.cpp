#include "platform/desktop/desktop_files.h"

#include <QDesktopServices>
#include <QUrl>

namespace quorl {

bool SystemDesktopFiles::open(const QUrl &file)
{
    return QDesktopServices::openUrl(file);
}

} // namespace quorl
