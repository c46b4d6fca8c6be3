#include "app/add_on.h"
#include "app/app_log.h"
#include "core/quorl_error.h"
#include "platform/desktop/desktop_entry_catalog.h"
#include "project/project_credentials.h"
#include "support/manual_clock.h"

#include <QTemporaryDir>

#include <fstream>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;

class AddOnTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    fs::path root = fs::path(dir.path().toStdString());
    fs::path applications = root / "applications";
    DesktopEntryCatalog catalog{{}, {applications}};

    void SetUp() override { fs::create_directories(applications); }
    void write(const fs::path &path, const std::string &text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    void executable(const fs::path &path)
    {
        write(path, "#!/bin/sh\n");
        fs::permissions(path, fs::perms::owner_all);
    }
};

TEST_F(AddOnTest, DescribesWhatWasFound)
{
    EXPECT_EQ(AddOns::state(catalog, AddOn::keyhold(), std::nullopt), AddOnState::absent());
    EXPECT_EQ(AddOnState::absent().label(), "Not installed");
    write(applications / "app.quorl.Keyhold.desktop", "[Desktop Entry]\nExec=/opt/keyhold/keyhold\n");
    write(applications / "app.quorl.Dictel.desktop",
          "[Desktop Entry]\nExec=/opt/dictel %u\nX-AppVersion=1.2\nMimeType=x-scheme-handler/DICTEL;\n");
    const AddOnStates states = AddOns::detect(catalog, std::nullopt);
    EXPECT_EQ(states.at(AddOn::ID::keyhold).label(), "Installed");
    EXPECT_EQ(states.at(AddOn::ID::dictel).label(), "Installed 1.2");
    EXPECT_TRUE(DictelDictation::advertisesRecordScheme(states.at(AddOn::ID::dictel)));
    EXPECT_FALSE(DictelDictation::advertisesRecordScheme(states.at(AddOn::ID::keyhold)));
    EXPECT_EQ(Keyhold::mcpServer(states.at(AddOn::ID::keyhold)),
              JSONValue::decode(R"({"type": "stdio", "command": "/opt/keyhold/keyhold", "args": ["--mcp"]})"));
}

TEST(Keyhold, AuthorisesAFolderAndWhatLiesBelowIt)
{
    EXPECT_TRUE(Keyhold::authorised("/work/app", {"/work"}));
    EXPECT_FALSE(Keyhold::authorised("/workshop", {"/work"}));
    EXPECT_TRUE(Keyhold::authorised("/work", {"/work/"}));
    EXPECT_TRUE(Keyhold::authorised("/work/x/../app", {"/elsewhere", "/work/app"}));
    EXPECT_FALSE(Keyhold::authorised("/Work/app", {"/work"}));
    EXPECT_EQ(Keyhold::folders(R"([{"path": "/a"}, {"other": 1}, {"path": 3}, "x"])"), std::vector<std::string>{"/a"});
    EXPECT_TRUE(Keyhold::folders(R"({"path": "/a"})").empty());
    EXPECT_THROW(Keyhold::folders("nope"), JSONError);
}

TEST_F(AddOnTest, ProjectCredentialsChooseTheServedKinds)
{
    using Kind = AgentCredentialSource::Kind;
    const fs::path project = root / "project";
    fs::create_directories(project);
    EXPECT_EQ(ProjectCredentials::served(ProjectCredentials::load(project)), std::set<Kind>{Kind::keyhold});
    write(project / ".quorl" / "project.json", R"({"quorl": {"credentials": []}})");
    EXPECT_TRUE(ProjectCredentials::served(ProjectCredentials::load(project)).empty());
    write(project / ".quorl" / "project.json",
          R"({"quorl": {"credentials": [{"kind": "env_file", "path": ".env"}, {"kind": "one_password"}, {"kind": "keyhold"}]}})");
    EXPECT_EQ(ProjectCredentials::served(ProjectCredentials::load(project)), (std::set<Kind>{Kind::keyhold, Kind::onePassword}));
    write(project / ".quorl" / "project.json", R"({"quorl": {"credentials": {}}})");
    try {
        ProjectCredentials::load(project);
        FAIL();
    } catch (const QuorlError &error) {
        EXPECT_EQ(error.message(), "The project's agent credentials must be a list.");
    }
    write(project / ".quorl" / "project.json", R"({"quorl": 1})");
    EXPECT_THROW(ProjectCredentials::load(project), QuorlError);
}

TEST_F(AddOnTest, ProjectSettingsAreNeverReadThroughALinkOutOfTheProject)
{
    const fs::path project = root / "project";
    fs::create_directories(project / ".quorl");
    write(root / "elsewhere.json", R"({"quorl": {"credentials": []}})");
    fs::create_symlink(root / "elsewhere.json", project / ".quorl" / "project.json");
    EXPECT_THROW(ProjectCredentials::load(project), QuorlError);
    fs::remove(project / ".quorl" / "project.json");
    // An endless device would keep the reader busy for ever.
    fs::create_symlink("/dev/zero", project / ".quorl" / "project.json");
    EXPECT_THROW(ProjectCredentials::load(project), QuorlError);
}

TEST_F(AddOnTest, OnePasswordServerIsTheFirstExecutableInSearchOrder)
{
    const fs::path home = root / "home";
    const fs::path listed = root / "listed";
    EXPECT_EQ(OnePassword::mcpBinary(home, listed.string()), std::nullopt);
    write(home / ".local" / "bin" / "1password-mcp", "not executable");
    EXPECT_EQ(OnePassword::mcpBinary(home, listed.string()), std::nullopt);
    executable(listed / "1password-mcp");
    EXPECT_EQ(OnePassword::mcpBinary(home, "::" + listed.string()), listed / "1password-mcp");
    executable(home / ".local" / "bin" / "1password-mcp");
    EXPECT_EQ(OnePassword::mcpBinary(home, listed.string()), home / ".local" / "bin" / "1password-mcp");
    EXPECT_EQ(OnePassword::mcpServer("/x/1password-mcp"),
              JSONValue::decode(R"({"type": "stdio", "command": "/x/1password-mcp", "args": []})"));
}

TEST(AppLog, KeepsStampedLinesInMemoryAndJSONLinesInItsFile)
{
    QTemporaryDir dir;
    testing::ManualClock clock;
    const fs::path folder = fs::path(dir.path().toStdString()) / "logs";
    AppLog log(folder, clock);
    log.record("first", LogCategory::app);
    log.record("second", LogCategory::accounts);
    EXPECT_EQ(log.tail(1), "2027-01-15T08:00:00.000 [accounts] second");
    std::ifstream file(folder / "quorl.jsonl");
    std::string line;
    std::getline(file, line);
    EXPECT_EQ(JSONValue::decode(line)["message"].string(), "first");
    EXPECT_EQ(JSONValue::decode(line)["at"].string(), "2027-01-15T08:00:00.000");

    AppLog memory(std::nullopt, clock);
    for (std::size_t index = 0; index < AppLog::memoryLines + 5; ++index)
        memory.record(std::to_string(index), LogCategory::app);
    const std::string lines = memory.tail(AppLog::memoryLines);
    EXPECT_EQ(lines.substr(0, lines.find('\n')), "2027-01-15T08:00:00 5");
}

} // namespace
} // namespace quorl
