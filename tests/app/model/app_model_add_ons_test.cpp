#include "app/app_settings.h"
#include "app_model_fixture.h"
#include "core/quorl_error.h"
#include "platform/desktop/desktop_entry_catalog.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

class AppModelAddOns : public ::testing::Test, protected testing::AppModelFixture {
protected:
    fs::path applications = home / "applications";
    DesktopEntryCatalog catalog{{}, {applications}};

    std::unique_ptr<AppModel> makeRootWithCatalog()
    {
        auto withCatalog = std::make_shared<AppServices>(*services());
        withCatalog->applications = &catalog;
        return std::make_unique<AppModel>(codex, claude, withCatalog, state, false, true, true, std::nullopt);
    }
};

TEST_F(AppModelAddOns, HandsTurnsTheServersTheProjectServesOnceTheAddOnsAreDetected)
{
    write(applications / "app.quorl.Keyhold.desktop", "[Desktop Entry]\nExec=/opt/keyhold/keyhold\n");
    write(applications / "app.quorl.Dictel.desktop",
          "[Desktop Entry]\nExec=/opt/dictel %u\nMimeType=x-scheme-handler/dictel;\n");
    const fs::path onePassword = home / ".local" / "bin" / "1password-mcp";
    write(onePassword, "#!/bin/sh\n");
    fs::permissions(onePassword, fs::perms::owner_all);
    const fs::path project = makeProject("site");
    auto root = makeRootWithCatalog();
    AppModel &session = *root->openSession(project);

    EXPECT_EQ(session.addOnMCPServers(), JSONValue::makeObject());
    EXPECT_EQ(session.dictelRecordApp(), std::nullopt);
    root->refreshAddOns();
    const JSONValue keyhold =
        JSONValue::decode(R"({"type": "stdio", "command": "/opt/keyhold/keyhold", "args": ["--mcp"]})");
    EXPECT_EQ(session.addOnMCPServers(), JSONValue::makeObject({{"keyhold", keyhold}}));
    EXPECT_EQ(session.dictelRecordApp(), applications / "app.quorl.Dictel.desktop");

    write(project / ".quorl" / "project.json", R"({"quorl": {"credentials": [{"kind": "one_password"}]}})");
    const JSONValue onlyOnePassword = JSONValue::makeObject(
        {{"1password", JSONValue::makeObject({{"type", "stdio"}, {"command", onePassword.string()},
                                               {"args", JSONValue::makeArray()}})}});
    EXPECT_EQ(session.addOnMCPServers(), onlyOnePassword);

    write(project / ".quorl" / "project.json", R"({"quorl": {"credentials": {}}})");
    EXPECT_THROW(session.addOnMCPServers(), QuorlError);

    AppSettings settings = root->settings();
    settings.useDictelForDictation = false;
    root->setSettings(settings);
    EXPECT_EQ(session.dictelRecordApp(), std::nullopt);
}

} // namespace
} // namespace quorl
