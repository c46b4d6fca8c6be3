#include "registry/registry_configuration.h"

#include "core/files/file_access.h"
#include "core/json/decoding_error.h"
#include "core/json/json_value.h"
#include "core/quorl_error.h"

#include <QUrl>

namespace quorl {

namespace {

constexpr const char *loopbackRedirectURI = "http://localhost:3000/callback";

bool isRegistryDomain(const std::string &domain)
{
    if (domain.empty())
        return false;
    for (const char character : domain) {
        const bool allowed = (character >= 'A' && character <= 'Z') || (character >= 'a' && character <= 'z')
                             || (character >= '0' && character <= '9') || character == '.' || character == '-';
        if (!allowed)
            return false;
    }
    return true;
}

// The scheme is compared as written: QUrl lower-cases it, so a capitalised
// "HTTPS" is caught on the text itself.
bool isHTTPSWithHost(const std::string &text, const QUrl &url)
{
    return text.rfind("https:", 0) == 0 && url.isValid() && url.scheme() == QLatin1String("https")
           && !url.host().isEmpty() && url.userName().isEmpty();
}

} // namespace

RegistryConfiguration RegistryConfiguration::bundled(const std::filesystem::path &resourcesFolder)
{
    const std::filesystem::path file = resourcesFolder / "RegistryConfiguration.json";
    std::error_code missing;
    if (!std::filesystem::is_regular_file(file, missing))
        throw QuorlError(registryNotConfiguredMessage);
    const RegistryConfiguration configuration = decode(JSONValue::decode(readWholeFile(file)));
    configuration.validate();
    return configuration;
}

void RegistryConfiguration::validate() const
{
    const QUrl api(QString::fromStdString(apiURL), QUrl::StrictMode);
    bool valid = isRegistryDomain(domain) && !clientID.empty() && !audience.empty()
                 && isHTTPSWithHost(apiURL, api) && api.password().isEmpty() && !api.hasQuery()
                 && !api.hasFragment() && redirectURI == loopbackRedirectURI;
    if (valid && testAPIURL) {
        // Only the user and the query are examined of the test address.
        const QUrl test(QString::fromStdString(*testAPIURL), QUrl::StrictMode);
        valid = isHTTPSWithHost(*testAPIURL, test) && !test.hasQuery();
    }
    if (!valid)
        throw QuorlError("Invalid Quorl registry configuration.");
}

RegistryConfiguration RegistryConfiguration::decode(const JSONValue &value)
{
    if (!value.isObject())
        throw DecodingError(DecodingError::Kind::typeMismatch, "",
                            "Expected a registry configuration object but found another kind of value.");
    RegistryConfiguration configuration;
    configuration.domain = decodeString(value["domain"], "domain");
    configuration.clientID = decodeString(value["clientID"], "clientID");
    configuration.audience = decodeString(value["audience"], "audience");
    configuration.apiURL = decodeString(value["apiURL"], "apiURL");
    configuration.redirectURI = decodeString(value["redirectURI"], "redirectURI");
    if (!value["testAPIURL"].isNull())
        configuration.testAPIURL = decodeString(value["testAPIURL"], "testAPIURL");
    return configuration;
}

JSONValue RegistryConfiguration::encode() const
{
    JSONValue object = JSONValue::makeObject({{"domain", domain},
                                              {"clientID", clientID},
                                              {"audience", audience},
                                              {"apiURL", apiURL},
                                              {"redirectURI", redirectURI}});
    if (testAPIURL)
        object.set("testAPIURL", *testAPIURL);
    return object;
}

} // namespace quorl
