#include "core/sha256_digest.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace quorl {

std::string sha256Hex(std::string_view bytes)
{
    const QByteArray digest = QCryptographicHash::hash(
        QByteArrayView(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Sha256);
    return digest.toHex().toStdString();
}

} // namespace quorl
