#include "registry/registry_pkce.h"

#include "core/quorl_error.h"
#include "registry/registry_configuration.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QUrl>

#include <map>
#include <optional>
#include <vector>

#include <sys/random.h>

namespace quorl {

namespace {

std::string base64URLWithoutPadding(const QByteArray &bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

// A query component: everything outside the unreserved characters and the
// few that stay readable in a query (the colon and slashes of an address)
// is percent-encoded; a space becomes %20.
std::string encodedQueryValue(const std::string &value)
{
    return QUrl::toPercentEncoding(QString::fromStdString(value), ":/@!$'()*,;?").toStdString();
}

// The value of the one query item with the name; none when no item or
// several carry it, or the one item has no "=".
std::optional<std::string> singleCallbackValue(const std::vector<std::pair<std::string, std::optional<std::string>>> &items,
                                               std::string_view name)
{
    std::optional<std::string> found;
    int seen = 0;
    for (const auto &[itemName, value] : items)
        if (itemName == name) {
            ++seen;
            found = value;
        }
    return seen == 1 ? found : std::nullopt;
}

std::string percentDecodedKeepingPlus(std::string_view text)
{
    return QUrl::fromPercentEncoding(QByteArray(text.data(), qsizetype(text.size()))).toStdString();
}

} // namespace

RegistryPKCE RegistryPKCE::make()
{
    RegistryPKCE proof;
    proof.verifier = random();
    proof.state = random();
    return proof;
}

std::string RegistryPKCE::random()
{
    QByteArray bytes(32, '\0');
    std::size_t filled = 0;
    while (filled < 32) {
        const ssize_t got = getrandom(bytes.data() + filled, 32 - filled, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw QuorlError("Cannot generate sign-in verification.");
        }
        filled += std::size_t(got);
    }
    return base64URLWithoutPadding(bytes);
}

std::string RegistryPKCE::challenge(std::string_view verifier)
{
    return base64URLWithoutPadding(QCryptographicHash::hash(QByteArrayView(verifier.data(), qsizetype(verifier.size())),
                                                            QCryptographicHash::Sha256));
}

std::string RegistryPKCE::authorize(const RegistryConfiguration &configuration) const
{
    return authorize(configuration, "https://" + configuration.domain);
}

std::string RegistryPKCE::authorize(const RegistryConfiguration &configuration, const std::string &signInBase) const
{
    configuration.validate();
    const std::map<std::string, std::string> items{
        {"response_type", "code"},
        {"client_id", configuration.clientID},
        {"redirect_uri", configuration.redirectURI},
        {"scope", "openid profile email offline_access"},
        {"audience", configuration.audience},
        {"state", state},
        {"code_challenge", challenge(verifier)},
        {"code_challenge_method", "S256"},
        {"prompt", "select_account"},
    };
    std::string address = signInBase + "/authorize?";
    bool first = true;
    for (const auto &[name, value] : items) {
        if (!first)
            address += '&';
        first = false;
        address += name + '=' + encodedQueryValue(value);
    }
    return address;
}

std::string RegistryPKCE::code(std::string_view target) const
{
    constexpr std::string_view callbackPrefix = "/callback?";
    const QUrl url(QStringLiteral("http://localhost:3000") + QString::fromUtf8(target.data(), qsizetype(target.size())),
                   QUrl::StrictMode);
    if (target.substr(0, callbackPrefix.size()) != callbackPrefix || !url.isValid()
        || url.path(QUrl::FullyEncoded) != QLatin1String("/callback"))
        throw QuorlError("Unrecognised sign-in callback.");
    std::vector<std::pair<std::string, std::optional<std::string>>> items;
    const std::string query = url.query(QUrl::FullyEncoded).toStdString();
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos)
            end = query.size();
        const std::string_view item = std::string_view(query).substr(start, end - start);
        const std::size_t equals = item.find('=');
        if (equals == std::string_view::npos)
            items.emplace_back(percentDecodedKeepingPlus(item), std::nullopt);
        else
            items.emplace_back(percentDecodedKeepingPlus(item.substr(0, equals)),
                               percentDecodedKeepingPlus(item.substr(equals + 1)));
        start = end + 1;
    }
    const std::optional<std::string> returnedState = singleCallbackValue(items, "state");
    if (!returnedState || *returnedState != state)
        throw QuorlError("Sign-in verification did not match. Please start again.");
    if (singleCallbackValue(items, "error"))
        throw QuorlError("Quorl sign-in was declined or cancelled.");
    const std::optional<std::string> returnedCode = singleCallbackValue(items, "code");
    if (!returnedCode || returnedCode->empty())
        throw QuorlError("Sign-in returned no authorisation code.");
    return *returnedCode;
}

} // namespace quorl
