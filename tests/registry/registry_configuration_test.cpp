#include "core/json/json_value.h"
#include "core/quorl_error.h"
#include "registry/registry_configuration.h"
#include "support/failure_of.h"

#include <QTemporaryDir>

#include <fstream>
#include <functional>

#include <gtest/gtest.h>

namespace quorl {
namespace {

RegistryConfiguration sampleRegistryConfiguration()
{
    return {"sign-in.example.org", "client-1", "https://registry.example.org/api",
            "https://registry.example.org/v1", "http://localhost:3000/callback", std::nullopt};
}

TEST(RegistryConfiguration, ValidateTakesOnlyWellFormedSettings)
{
    const std::string invalid = "Invalid Quorl registry configuration.";
    struct Case {
        const char *name;
        std::function<void(RegistryConfiguration &)> change;
        bool valid;
    };
    const Case cases[] = {
        {"as shipped", [](auto &) {}, true},
        {"domain with a scheme", [](auto &c) { c.domain = "https://sign-in.example.org"; }, false},
        {"domain with a port", [](auto &c) { c.domain = "sign-in.example.org:443"; }, false},
        {"domain with a path", [](auto &c) { c.domain = "sign-in.example.org/x"; }, false},
        {"domain with a space", [](auto &c) { c.domain = "sign in.example.org"; }, false},
        {"empty domain", [](auto &c) { c.domain.clear(); }, false},
        {"empty client", [](auto &c) { c.clientID.clear(); }, false},
        {"empty audience", [](auto &c) { c.audience.clear(); }, false},
        {"plain http API", [](auto &c) { c.apiURL = "http://registry.example.org"; }, false},
        {"capitalised scheme", [](auto &c) { c.apiURL = "HTTPS://registry.example.org"; }, false},
        {"API with a user", [](auto &c) { c.apiURL = "https://ann@registry.example.org"; }, false},
        {"API with a password", [](auto &c) { c.apiURL = "https://ann:pw@registry.example.org"; }, false},
        {"API with a query", [](auto &c) { c.apiURL = "https://registry.example.org/v1?x=1"; }, false},
        {"API with a fragment", [](auto &c) { c.apiURL = "https://registry.example.org/v1#top"; }, false},
        {"API without host", [](auto &c) { c.apiURL = "https:///v1"; }, false},
        {"redirect by number", [](auto &c) { c.redirectURI = "http://127.0.0.1:3000/callback"; }, false},
        {"redirect with a slash", [](auto &c) { c.redirectURI = "http://localhost:3000/callback/"; }, false},
        {"test API over https", [](auto &c) { c.testAPIURL = "https://test.example.org/v1"; }, true},
        {"test API over http", [](auto &c) { c.testAPIURL = "http://test.example.org/v1"; }, false},
        {"test API with a fragment", [](auto &c) { c.testAPIURL = "https://test.example.org/v1#a"; }, true},
        {"test API with a password", [](auto &c) { c.testAPIURL = "https://:pw@test.example.org/v1"; }, true},
        {"test API with a query", [](auto &c) { c.testAPIURL = "https://test.example.org/v1?a=1"; }, false},
        {"test API with a user", [](auto &c) { c.testAPIURL = "https://ann@test.example.org/v1"; }, false},
    };
    for (const Case &c : cases) {
        RegistryConfiguration configuration = sampleRegistryConfiguration();
        c.change(configuration);
        EXPECT_EQ(testing::failureOf([&] { configuration.validate(); }), c.valid ? "" : invalid) << c.name;
    }
}

TEST(RegistryConfiguration, BundledReadsTheResourceOrSaysTheBuildHasNone)
{
    QTemporaryDir folder;
    const std::filesystem::path resources = folder.path().toStdString();
    EXPECT_EQ(testing::failureOf([&] { (void)RegistryConfiguration::bundled(resources); }),
              registryNotConfiguredMessage);

    JSONValue file = sampleRegistryConfiguration().encode();
    file.set("unknown", "ignored");
    std::ofstream(resources / "RegistryConfiguration.json") << file.encode();
    EXPECT_EQ(RegistryConfiguration::bundled(resources), sampleRegistryConfiguration());
    EXPECT_TRUE(sampleRegistryConfiguration().encode()["testAPIURL"].isNull());

    std::ofstream(resources / "RegistryConfiguration.json") << R"({"domain":"a.org"})";
    EXPECT_THROW((void)RegistryConfiguration::bundled(resources), JSONError);
}

} // namespace
} // namespace quorl
