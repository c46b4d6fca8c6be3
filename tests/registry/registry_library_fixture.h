#pragma once

#include "core/json/json_value.h"
#include "core/notification_hub.h"
#include "fake_registry_service.h"
#include "governance/governance_store.h"
#include "governance/governance_updates.h"
#include "platform/browsers/browser_opener.h"
#include "platform/secrets/owner_file_secret_store.h"
#include "registry/registry_library.h"
#include "support/manual_clock.h"
#include "support/refused_opening.h"
#include "support/run_task.h"

#include <QSettings>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace quorl::testing {

// The registry's user ids are UUIDs.
inline constexpr const char *author = "3f2a9c1e-5b7d-4e8f-9a0b-1c2d3e4f5a6b";
inline constexpr const char *otherAuthor = "9b8c7d6e-5f4a-4b3c-8d2e-1f0a9b8c7d6e";

// The sentence of whatever the task throws; empty when it returns.
template<typename T>
std::string failureOfTask(QCoro::Task<T> task)
{
    try {
        (void)runTask(std::move(task));
    } catch (const std::exception &error) {
        return error.what();
    }
    return {};
}

// A browser the library never opens.
class UnusedBrowser final : public BrowserDesktop {
public:
    void openWithDefault(const QUrl &, QObject &caller, DesktopOpenFailed failed) override
    {
        testing::refuseOpening(caller, std::move(failed));
    }
    void alert(const BrowserOpenFailure &) override {}
};

// The registry library over the stand-in registry, with
// a project of its own and a journal in the test's folder.
class RegistryLibraryTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A library with an account of its own, signed in to nobody yet; SetUp
    // makes the one a test starts with.
    std::unique_ptr<RegistryLibrary> makeLibrary();
    // Adds or replaces one scripted answer and hands the script over.
    void answer(const std::string &request, JSONValue reply);
    static JSONValue patternJSON(const std::string &id, long long version, const std::string &body,
                                 const std::string &authorId = author);
    std::vector<JSONValue> requestsTo(const std::string &method, const std::string &path) const;
    // Writes a pattern file into the project's library and reads it back.
    GovernanceItem patternFile(const std::string &name, const std::string &text) const;
    void signInAs(const std::string &userId, std::chrono::seconds validFor = std::chrono::seconds(3600));

    FakeRegistryService registry;
    ManualClock clock;
    UnusedBrowser browser;
    QTemporaryDir folder;
    std::filesystem::path root = std::filesystem::path(folder.path().toStdString());
    std::filesystem::path project = root / "shop";
    std::filesystem::path journal = root / "data" / "Registry Publications";
    GovernanceStore store{project, GovernanceKind::patterns};
    OwnerFileSecretStore secrets{root / "sign-in.json"};
    QSettings defaults{folder.path() + QStringLiteral("/Quorl.conf"), QSettings::IniFormat};
    NotificationHub hub;
    GovernanceUpdates updates{hub};
    JSONValue answers = JSONValue::makeObject();
    std::unique_ptr<RegistryLibrary> library;
};

} // namespace quorl::testing
