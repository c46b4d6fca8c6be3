#include "platform/desktop/local_file_url.h"

#include <QByteArray>

namespace quorl {

QUrl localFileURL(const std::filesystem::path &file)
{
    return QUrl::fromEncoded("file://" + QByteArray::fromStdString(file.string()).toPercentEncoding("/"),
                             QUrl::StrictMode);
}

std::filesystem::path localFilePath(const QUrl &file)
{
    return QByteArray::fromPercentEncoding(file.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

} // namespace quorl
