#include "registry/registry_client.h"

#include "core/json/decoding_error.h"
#include "core/json/json_value.h"
#include "core/quorl_error.h"
#include "core/text/utf8_text.h"
#include "registry/registry_request.h"

#include <QNetworkRequest>
#include <QRegularExpression>
#include <QUrl>

namespace quorl {

namespace {

QString registryPathSegment(const std::string &text)
{
    // Everything but letters, digits and "-._~" is encoded, "/" included,
    // so an id is always one segment.
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(text)));
}

QString registryQueryValue(const std::string &text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(QString::fromStdString(text)));
}

bool isRegistryUUID(const std::string &text)
{
    static const QRegularExpression uuid(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    return uuid.match(QString::fromStdString(text)).hasMatch();
}

std::optional<std::string> optionalUserText(const JSONValue &value, const char *key)
{
    if (value[key].isNull())
        return std::nullopt;
    return decodeString(value[key], key);
}

bool registryCopyMatchesItsHash(const RegistryPattern &stored)
{
    try {
        stored.validate(true);
        return true;
    } catch (const QuorlError &) {
        return false;
    }
}

} // namespace

RegistryUser RegistryUser::decode(const JSONValue &value)
{
    if (!value.isObject())
        throw DecodingError(DecodingError::Kind::typeMismatch, "",
                            "Expected a registry user object but found another kind of value.");
    return {decodeString(value["userId"], "userId"), optionalUserText(value, "name"), optionalUserText(value, "email")};
}

RegistryClient::RegistryClient(RegistryConfiguration configuration, RegistryHTTP http)
    : m_configuration(std::move(configuration)), m_http(std::move(http))
{
}

QCoro::Task<RegistryUser> RegistryClient::me(std::string token) const
{
    QNetworkRequest request = registryRequest(m_configuration, QStringLiteral("/me"));
    authorizeRegistryRequest(request, token);
    const JSONValue answer = co_await m_http.send(request, "GET");
    RegistryUser user = RegistryUser::decode(answer);
    if (!isRegistryUUID(user.userId))
        throw QuorlError("The registry did not return a Quorl user identity.");
    co_return user;
}

QCoro::Task<RegistryPattern> RegistryClient::pattern(std::string id, std::optional<std::string> token) const
{
    QNetworkRequest request = registryRequest(m_configuration, QStringLiteral("/patterns/") + registryPathSegment(id));
    authorizeRegistryRequest(request, token);
    const JSONValue answer = co_await m_http.send(request, "GET");
    RegistryPattern found = RegistryPattern::decode(answer).verified();
    if (found.id != id)
        throw QuorlError("The registry returned a different pattern identity.");
    co_return found;
}

QCoro::Task<RegistryPattern> RegistryClient::version(std::string id, long long version,
                                                     std::optional<std::string> token) const
{
    QNetworkRequest request =
        registryRequest(m_configuration, QStringLiteral("/patterns/") + registryPathSegment(id)
                                             + QStringLiteral("/versions/") + QString::number(version));
    authorizeRegistryRequest(request, token);
    const JSONValue answer = co_await m_http.send(request, "GET");
    RegistryPattern found = RegistryPattern::decode(answer).verified();
    if (found.id != id || found.version != version)
        throw QuorlError("The registry returned a different version.");
    co_return found;
}

QCoro::Task<RegistrySearchResult> RegistryClient::search(std::string query, std::optional<std::string> author,
                                                         std::optional<std::string> token) const
{
    QString items = QStringLiteral("q=") + registryQueryValue(query);
    if (author)
        items += QStringLiteral("&author=") + registryQueryValue(*author);
    QNetworkRequest request = registryRequest(m_configuration, QStringLiteral("/patterns"), items);
    authorizeRegistryRequest(request, token);
    const JSONValue answer = co_await m_http.send(request, "GET");
    if (!answer.isObject())
        throw DecodingError(DecodingError::Kind::typeMismatch, "",
                            "Expected a search result object but found another kind of value.");
    RegistrySearchResult result;
    if (answer["patterns"].kind() != JSONValue::Kind::array)
        throw DecodingError(DecodingError::Kind::valueNotFound, "patterns", "Expected an array of patterns.");
    const auto total = answer["total"].integer();
    if (!total)
        throw DecodingError(DecodingError::Kind::valueNotFound, "total", "Expected an integer value.");
    for (std::size_t index = 0; index < answer["patterns"].array().size(); ++index)
        result.patterns.push_back(
            RegistryPattern::decode(answer["patterns"].array()[index], "patterns." + std::to_string(index)));
    for (const RegistryPattern &found : result.patterns)
        found.validate(false);
    result.total = *total;
    co_return result;
}

QCoro::Task<RegistryPattern> RegistryClient::publish(QByteArray content, std::optional<std::string> id,
                                                     std::optional<long long> baseVersion, std::string token) const
{
    const QString path = id ? QStringLiteral("/patterns/") + registryPathSegment(*id) : QStringLiteral("/patterns");
    QNetworkRequest request = registryRequest(m_configuration, path);
    authorizeRegistryRequest(request, token);
    request.setRawHeader("Content-Type", "text/markdown; charset=utf-8");
    if (baseVersion)
        request.setRawHeader("x-base-version", QByteArray::number(*baseVersion));
    const JSONValue answer = co_await m_http.send(request, id ? "PUT" : "POST", content);
    RegistryPattern stored = RegistryPattern::decode(answer);
    // The returned copy must agree with its own hash. Its hash may be the
    // body's, which is what downloads are normalised to, so the body hash
    // and the whole-file hash count as well as the hash of the whole text:
    // checking the whole text alone would refuse every stored file that
    // ends with a line break and has a frontmatter.
    if (stored.content && stored.contentHash && RegistryPattern::hash(*stored.content) != *stored.contentHash
        && !registryCopyMatchesItsHash(stored))
        throw QuorlError("The published response does not match its content hash. Review My patterns before retrying.");
    stored.content = replacingInvalidUTF8(std::string_view(content.constData(), std::size_t(content.size())));
    stored.validate(false);
    if (id && stored.id != *id)
        throw QuorlError("Publish returned a different pattern identity. Reload the registry before trying again.");
    co_return stored;
}

QCoro::Task<void> RegistryClient::remove(std::string id, std::string token) const
{
    QNetworkRequest request = registryRequest(m_configuration, QStringLiteral("/patterns/") + registryPathSegment(id));
    authorizeRegistryRequest(request, token);
    const JSONValue answer = co_await m_http.send(request, "DELETE");
    if (!answer.isObject() || answer["deleted"].kind() != JSONValue::Kind::boolean || !answer["id"].string())
        throw DecodingError(DecodingError::Kind::valueNotFound, "", "Expected an object with deleted and id.");
    if (!answer["deleted"].boolean() || *answer["id"].string() != id)
        throw QuorlError("The registry did not confirm deletion. Refresh before retrying.");
}

} // namespace quorl
