#include "platform/desktop/dbus_system_activity.h"
#include "platform/desktop/desktop_entry_catalog.h"

#include <QTemporaryDir>

#include <fstream>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

class DesktopEntryCatalogTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    fs::path root = fs::path(dir.path().toStdString());
    fs::path user = root / "user";
    fs::path system = root / "system";

    void SetUp() override
    {
        fs::create_directories(user);
        fs::create_directories(system);
    }
    void entry(const fs::path &folder, const std::string &id, const std::string &body)
    {
        std::ofstream(folder / (id + ".desktop")) << "[Desktop Entry]\nType=Application\n" << body;
    }
};

TEST_F(DesktopEntryCatalogTest, FindsEntriesByApplicationIdInPrecedenceOrder)
{
    entry(system, "app.quorl.Dictel", "Exec=/opt/dictel/dictel %u\n");
    DesktopEntryCatalog catalog({}, {user, system});
    EXPECT_EQ(catalog.locate("app.quorl.Dictel", std::nullopt), system / "app.quorl.Dictel.desktop");
    entry(user, "app.quorl.Dictel", "Exec=/home/dictel %u\n");
    EXPECT_EQ(catalog.locate("app.quorl.Dictel", std::nullopt), user / "app.quorl.Dictel.desktop");
    EXPECT_EQ(catalog.locate("app.quorl.Keyhold", std::nullopt), std::nullopt);
    EXPECT_EQ(catalog.locate("app.quorl.Dictel", system), system / "app.quorl.Dictel.desktop");
    EXPECT_EQ(catalog.locate("app.quorl.Dictel", root / "none"), std::nullopt);
}

TEST_F(DesktopEntryCatalogTest, AConfiguredExecutableComesFirst)
{
    entry(user, "app.quorl.Keyhold", "Exec=/usr/bin/keyhold\n");
    std::ofstream(root / "keyhold") << "#!/bin/sh\n";
    DesktopEntryCatalog catalog({{"app.quorl.Keyhold", root / "keyhold"}}, {user});
    EXPECT_EQ(catalog.locate("app.quorl.Keyhold", std::nullopt), root / "keyhold");
    const auto described = catalog.describe(root / "keyhold");
    ASSERT_TRUE(described);
    EXPECT_EQ(described->executable, root / "keyhold");
    EXPECT_EQ(described->version, std::nullopt);
    EXPECT_EQ(catalog.describe(root / "missing"), std::nullopt);
}

TEST_F(DesktopEntryCatalogTest, DescribesVersionSchemesAndProgram)
{
    entry(user, "app.quorl.Dictel",
          "Exec=/opt/dictel/dictel --open %u\nX-AppVersion=2.1\nMimeType=text/plain;x-scheme-handler/DICTEL;x-scheme-handler/dt;\n"
          "[Desktop Action Other]\nExec=/elsewhere\n");
    DesktopEntryCatalog catalog({}, {user});
    const auto described = catalog.describe(user / "app.quorl.Dictel.desktop");
    ASSERT_TRUE(described);
    EXPECT_EQ(described->executable, fs::path("/opt/dictel/dictel"));
    EXPECT_EQ(described->version, "2.1");
    EXPECT_EQ(described->schemes, (std::vector<std::string>{"dictel", "dt"}));
    std::ofstream(user / "broken.desktop") << "no group here\n";
    EXPECT_EQ(catalog.describe(user / "broken.desktop"), std::nullopt);
}

TEST(DBusSystemActivity, AlwaysGivesAHoldAndSaysWhenItKeepsNothingAwake)
{
    DBusSystemActivity activity;
    auto hold = activity.begin("Quorl is running agent conversations");
    ASSERT_NE(hold, nullptr);
    if (const auto limitation = hold->limitation()) {
        EXPECT_NE(limitation->find("D-Bus"), std::string::npos);
    }
}

} // namespace
} // namespace quorl
