#include "registry/registry_request.h"

#include "core/quorl_error.h"
#include "registry/registry_configuration.h"

#include <QNetworkRequest>
#include <QUrl>

namespace quorl {

QNetworkRequest registryRequest(const RegistryConfiguration &configuration, const QString &operationPath,
                                const QString &query)
{
    configuration.validate();
    QUrl url(QString::fromStdString(configuration.apiURL), QUrl::StrictMode);
    QString basePath = url.path(QUrl::FullyEncoded);
    while (basePath.startsWith(QLatin1Char('/')))
        basePath.remove(0, 1);
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath.isEmpty() ? operationPath : QLatin1Char('/') + basePath + operationPath, QUrl::StrictMode);
    if (!query.isNull())
        url.setQuery(query, QUrl::StrictMode);
    if (!url.isValid())
        throw QuorlError("Invalid registry URL.");
    return QNetworkRequest(url);
}

void authorizeRegistryRequest(QNetworkRequest &request, const std::optional<std::string> &token)
{
    if (token)
        request.setRawHeader("Authorization", QByteArray("Bearer ") + QByteArray::fromStdString(*token));
}

} // namespace quorl
