#include "platform/secrets/libsecret_store.h"

#include <libsecret/secret.h>

namespace quorl {

namespace {

const SecretSchema &quorlSecretSchema()
{
    static const SecretSchema schema = [] {
        SecretSchema made{};
        made.name = "org.quorl.Secret";
        made.flags = SECRET_SCHEMA_DONT_MATCH_NAME;
        made.attributes[0] = {"service", SECRET_SCHEMA_ATTRIBUTE_STRING};
        made.attributes[1] = {"account", SECRET_SCHEMA_ATTRIBUTE_STRING};
        made.attributes[2] = {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING};
        return made;
    }();
    return schema;
}

SecretStoreStatus failedSecretCall(GError *error)
{
    SecretStoreStatus status{SecretStoreStatus::Outcome::failed, error ? error->code : -1, {}};
    if (error)
        g_error_free(error);
    return status;
}

} // namespace

LibsecretStore::LibsecretStore(std::string collection) : m_collection(std::move(collection)) {}

bool LibsecretStore::available()
{
    GError *error = nullptr;
    SecretService *service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (error)
        g_error_free(error);
    if (!service)
        return false;
    g_object_unref(service);
    return true;
}

SecretStoreStatus LibsecretStore::lookup(const std::string &service, const std::string &account)
{
    GError *error = nullptr;
    gchar *secret = secret_password_lookup_sync(&quorlSecretSchema(), nullptr, &error, "service", service.c_str(),
                                                "account", account.c_str(), nullptr);
    if (error)
        return failedSecretCall(error);
    if (!secret)
        return {SecretStoreStatus::Outcome::notFound, 0, {}};
    SecretStoreStatus status{SecretStoreStatus::Outcome::done, 0, secret};
    secret_password_free(secret);
    return status;
}

SecretStoreStatus LibsecretStore::update(const std::string &service, const std::string &account,
                                         const std::string &secret)
{
    SecretStoreStatus existing = lookup(service, account);
    existing.secret.clear();
    if (existing.outcome != SecretStoreStatus::Outcome::done)
        return existing;
    return add(service, account, secret);
}

SecretStoreStatus LibsecretStore::add(const std::string &service, const std::string &account,
                                      const std::string &secret)
{
    GError *error = nullptr;
    const std::string label = "Quorl sign-in (" + service + ")";
    // Storing with the same attributes replaces the item, so there is never
    // more than one per service and account.
    const gboolean stored =
        secret_password_store_sync(&quorlSecretSchema(), m_collection.c_str(), label.c_str(), secret.c_str(),
                                   nullptr, &error, "service", service.c_str(), "account", account.c_str(), nullptr);
    if (error || !stored)
        return failedSecretCall(error);
    return {};
}

SecretStoreStatus LibsecretStore::erase(const std::string &service, const std::string &account)
{
    GError *error = nullptr;
    const gboolean removed = secret_password_clear_sync(&quorlSecretSchema(), nullptr, &error, "service",
                                                        service.c_str(), "account", account.c_str(), nullptr);
    if (error)
        return failedSecretCall(error);
    return removed ? SecretStoreStatus{} : SecretStoreStatus{SecretStoreStatus::Outcome::notFound, 0, {}};
}

} // namespace quorl
