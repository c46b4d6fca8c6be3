#include "platform/desktop/document_opener.h"

#include <QFile>
#include <QUrl>

namespace quorl {

void DocumentOpener::openInProject(const std::filesystem::path &file, const std::filesystem::path &)
{
    open(QUrl::fromLocalFile(QFile::decodeName(file.c_str())));
}

} // namespace quorl
