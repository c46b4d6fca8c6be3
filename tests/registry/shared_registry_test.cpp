#include "core/json/json_value.h"
#include "core/processes/cancellation_token.h"
#include "core/quorl_error.h"
#include "platform/secrets/owner_file_secret_store.h"
#include "registry/registry_library.h"
#include "registry/shared_registry.h"
#include "registry_library_fixture.h"
#include "support/run_task.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

TEST(SharedRegistry, ABuildWithoutTheConfigurationFileAsksNothingOfAnyone)
{
    testing::FakeRegistryService registry;
    if (!registry.startFailure().empty())
        GTEST_SKIP() << registry.startFailure();
    QTemporaryDir folder;
    const fs::path root(folder.path().toStdString());
    testing::ManualClock clock;
    testing::UnusedBrowser browser;
    int secretStoresMade = 0;
    SharedRegistry shared({clock, browser, nullptr, SharedRegistry::shipped(root / "resources"),
                           [&] {
                               ++secretStoresMade;
                               return std::make_unique<OwnerFileSecretStore>(root / "sign-in.json");
                           },
                           root / "journal", nullptr, registry.http()});
    EXPECT_EQ(shared.configuration(), std::nullopt);
    EXPECT_FALSE(shared.patternCount());
    EXPECT_FALSE(shared.publishing());
    EXPECT_EQ(secretStoresMade, 0);

    RegistryLibrary &library = shared.library();
    EXPECT_EQ(&library, &shared.library());
    GovernanceItem linked;
    linked.url = "/shop/a.md";
    linked.registryID = "a";
    testing::runTask(library.refresh({linked}, {}));
    EXPECT_EQ(library.failures().at("a"), "The registry is not configured in this build.");
    EXPECT_THROW((void)testing::runTask(library.fetch("a")), QuorlError);
    EXPECT_TRUE(registry.requests().empty());
    EXPECT_FALSE(fs::exists(root / "journal"));
}

} // namespace
} // namespace quorl
