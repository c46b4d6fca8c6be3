#include "core/quorl_error.h"
#include "platform/secrets/libsecret_store.h"
#include "platform/secrets/owner_file_secret_store.h"
#include "registry/registry_configuration.h"
#include "registry/registry_keychain.h"
#include "registry/registry_tokens.h"
#include "support/failure_of.h"
#include "support/wait_until.h"

#include <QProcess>
#include <QTemporaryDir>

#include <fstream>
#include <future>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl {
namespace {

const RegistryTokens firstTokens{"access-one", "refresh-one", Date(std::chrono::seconds(1'900'000'000))};
const RegistryTokens secondTokens{"access-two", std::nullopt, Date(std::chrono::seconds(1'900'003'600))};

RegistryConfiguration keychainConfiguration(const std::string &apiURL)
{
    return {"sign-in.example.org", "client", "audience", apiURL, "http://localhost:3000/callback", std::nullopt};
}

// What every secret store must do for the registry's item.
void expectRegistryItemBehaviour(SecretStore &store)
{
    const RegistryKeychain keychain(store, registryTokenService(keychainConfiguration("https://a.example.org")));
    const RegistryKeychain other(store, registryTokenService(keychainConfiguration("https://b.example.org")));
    EXPECT_EQ(keychain.read(), std::nullopt);
    keychain.save(firstTokens);
    keychain.save(secondTokens);
    EXPECT_EQ(keychain.read(), secondTokens);
    EXPECT_EQ(other.read(), std::nullopt);
    other.save(firstTokens);
    EXPECT_EQ(keychain.read(), secondTokens);
    EXPECT_EQ(other.read(), firstTokens);
    EXPECT_NO_THROW(keychain.remove());
    EXPECT_NO_THROW(keychain.remove());
    EXPECT_EQ(keychain.read(), std::nullopt);
    EXPECT_EQ(other.read(), firstTokens);
}

// A Secret Service of the test's own: a private session bus and a keyring
// daemon on it, in a throwaway home.
class LibsecretStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_bus.waitForStarted(5000) || !testing::waitUntil([&] { return m_bus.canReadLine(); }))
            GTEST_SKIP() << "No private session bus could be started, so the secret store is not tested here.";
        const QByteArray address = m_bus.readLine().trimmed();
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);
        std::filesystem::create_directories(m_home.path().toStdString() + "/data/keyrings");
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), m_home.path());
        environment.insert(QStringLiteral("XDG_DATA_HOME"), m_home.path() + QStringLiteral("/data"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path() + QStringLiteral("/config"));
        environment.insert(QStringLiteral("XDG_CACHE_HOME"), m_home.path() + QStringLiteral("/cache"));
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address));
        m_keyring.setProcessEnvironment(environment);
        m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                        {QStringLiteral("--foreground"), QStringLiteral("--components=secrets")});
        if (!m_keyring.waitForStarted(5000))
            GTEST_SKIP() << "gnome-keyring-daemon could not be started, so the secret store is not tested here.";
        const bool ready = testing::waitUntil([] { return LibsecretStore::available(); }, std::chrono::seconds(10));
        if (!ready)
            GTEST_SKIP() << "The keyring daemon did not answer on the private bus, so the secret store is not tested.";
    }

    void TearDown() override
    {
        m_keyring.kill();
        m_keyring.waitForFinished(5000);
        m_bus.kill();
        m_bus.waitForFinished(5000);
    }

    QTemporaryDir m_home;
    QProcess m_bus;
    QProcess m_keyring;
};

TEST_F(LibsecretStoreTest, KeepsOneItemPerConfigurationAndRemovesQuietly)
{
    // The session collection, which the daemon has from its start; a login
    // keyring would first need the person's password.
    LibsecretStore store("session");
    expectRegistryItemBehaviour(store);
    EXPECT_EQ(store.notice(), "");
}

TEST(OwnerFileSecretStore, KeepsTheItemsInAnOwnerOnlyFileReplacedWhole)
{
    QTemporaryDir folder;
    const std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / "state" / "sign-in.json";
    OwnerFileSecretStore store(file);
    expectRegistryItemBehaviour(store);
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".new"));
    EXPECT_EQ(store.notice(), "No secret service is running, so your Quorl sign-in is kept in a file only you can read.");

    // A file that is not ours is reported with its number, never rewritten.
    std::ofstream(file) << "not json";
    const RegistryKeychain keychain(store, "quorl.registry.x");
    EXPECT_EQ(testing::failureOf([&] { (void)keychain.read(); }),
              "Cannot read the native Quorl sign-in from the secret store (22).");
    EXPECT_EQ(testing::failureOf([&] { keychain.save(firstTokens); }),
              "Cannot update Quorl sign-in in the secret store (22).");
    EXPECT_EQ(testing::failureOf([&] { keychain.remove(); }), "Cannot remove native Quorl sign-in (22).");
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not json");
}

// A pipe in the file's place, with no writer, must not hold the reading
// thread for good: it is a file that is not ours.
TEST(OwnerFileSecretStore, APipeInPlaceOfTheFileIsNotWaitedOn)
{
    QTemporaryDir folder;
    const std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / "sign-in.json";
    ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    OwnerFileSecretStore store(file);
    auto looking = std::async(std::launch::async, [&store] { return store.lookup("quorl.registry.x", "tokens"); });
    const bool ended = looking.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // A writer that comes and goes lets a waiting read end.
    while (looking.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        if (const int writer = ::open(file.c_str(), O_WRONLY | O_NONBLOCK); writer >= 0)
            ::close(writer);
    EXPECT_TRUE(ended);
    const SecretStoreStatus status = looking.get();
    EXPECT_EQ(status.outcome, SecretStoreStatus::Outcome::failed);
    EXPECT_EQ(status.code, EINVAL);
}

} // namespace
} // namespace quorl
