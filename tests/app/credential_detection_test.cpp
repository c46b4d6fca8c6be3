#include "app/credential_detection.h"
#include "platform/desktop/desktop_entry_catalog.h"

#include <QTemporaryDir>

#include <fstream>
#include <future>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using Kind = AgentCredentialSource::Kind;

class CredentialDetectionTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    fs::path root = fs::path(dir.path().toStdString());
    fs::path home = root / "home";
    fs::path project = home / "work" / "app";
    fs::path applications = root / "applications";
    DesktopEntryCatalog catalog{{}, {applications}};

    void SetUp() override
    {
        fs::create_directories(project);
        fs::create_directories(applications);
    }
    void write(const fs::path &path, const std::string &text)
    {
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    void executable(const fs::path &path)
    {
        write(path, "#!/bin/sh\n");
        fs::permissions(path, fs::perms::owner_all);
    }
    CredentialDetection::Places places(std::optional<std::string> path = std::nullopt)
    {
        return {&catalog, project, home, std::move(path), root / "keyhold" / "folders.json", root / "opt" / "1password"};
    }
};

TEST(CredentialProfiles, ReadsSectionHeadersOnly)
{
    struct Case {
        const char *text;
        std::vector<std::string> profiles;
    };
    const std::vector<Case> cases{
        {"[default]\nregion = eu\n[profile dev]\n", {"default", "dev"}},
        {"[ staging ]\n\t[profile   ops ]\t\n", {"staging", "ops"}},
        {"[sso-session corp]\n[sso-session]\n[profile ci]\n", {"ci"}},
        {"profile x\n[]\n[ ]\n[unclosed\n", {}},
        {"[profile ]\n", {"profile"}},
        {"[default]\r\nkey = 1\r\n[profile dev]\r\n", {"default", "dev"}},
        {"[a]\v[b]\f[c]\u0085[d]\u2028[e]\u2029[f]\r[g]", {"a", "b", "c", "d", "e", "f", "g"}},
        {"[profileless]\n", {"profileless"}},
        {"", {}},
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(CredentialDetection::profiles(testCase.text), testCase.profiles) << testCase.text;
}

TEST_F(CredentialDetectionTest, MergesConfigAndCredentialsWithoutRepeats)
{
    EXPECT_TRUE(CredentialDetection::awsProfilesIn(home).empty());
    write(home / ".aws" / "credentials", "[default]\n[ci]\n[dev]\n");
    EXPECT_EQ(CredentialDetection::awsProfilesIn(home), (std::vector<std::string>{"default", "ci", "dev"}));
    write(home / ".aws" / "config", "[default]\n[profile dev]\n[sso-session corp]\n");
    EXPECT_EQ(CredentialDetection::awsProfilesIn(home), (std::vector<std::string>{"default", "dev", "ci"}));
}

TEST_F(CredentialDetectionTest, FindsWhateverLiesAtAnEnvFileName)
{
    EXPECT_TRUE(CredentialDetection::detect(places()).envFiles.empty());
    write(project / ".env.development", "A=1\n");
    fs::create_directories(project / ".env");
    write(project / ".env.test", "B=2\n");
    EXPECT_EQ(CredentialDetection::detect(places()).envFiles,
              (std::vector<std::string>{".env", ".env.development"}));
}

TEST_F(CredentialDetectionTest, ReadsKeyholdAndItsFolders)
{
    CredentialDetection found = CredentialDetection::detect(places());
    EXPECT_FALSE(found.keyhold.installed());
    EXPECT_EQ(found.keyholdAuthorised, std::nullopt);

    write(applications / "app.quorl.Keyhold.desktop", "[Desktop Entry]\nExec=/opt/keyhold/keyhold\n");
    found = CredentialDetection::detect(places());
    EXPECT_TRUE(found.keyhold.installed());
    EXPECT_EQ(found.keyholdAuthorised, std::nullopt);

    struct Case {
        const char *folders;
        std::optional<bool> authorised;
    };
    const std::vector<Case> cases{
        {"not json", std::nullopt},
        {R"([{"path": "/elsewhere"}])", false},
        {"[]", false},
    };
    for (const Case &testCase : cases) {
        write(root / "keyhold" / "folders.json", testCase.folders);
        EXPECT_EQ(CredentialDetection::detect(places()).keyholdAuthorised, testCase.authorised) << testCase.folders;
    }
    write(root / "keyhold" / "folders.json", "[{\"path\": \"" + (home / "work").string() + "\"}]");
    EXPECT_EQ(CredentialDetection::detect(places()).keyholdAuthorised, true);
}

// The files read are other programs', and a pipe with no writer in the
// place of one would hold the detection's worker for good.
TEST_F(CredentialDetectionTest, APipeInPlaceOfAFileIsNotWaitedOn)
{
    const fs::path folders = root / "keyhold" / "folders.json";
    const fs::path aws = home / ".aws" / "config";
    for (const fs::path &pipe : {folders, aws}) {
        fs::create_directories(pipe.parent_path());
        ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    }
    write(applications / "app.quorl.Keyhold.desktop", "[Desktop Entry]\nExec=/opt/keyhold/keyhold\n");
    auto detecting = std::async(std::launch::async, [this] { return CredentialDetection::detect(places()); });
    const bool ended = detecting.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    // Writers that come and go let waiting reads end.
    while (detecting.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
        for (const fs::path &pipe : {folders, aws})
            if (const int writer = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK); writer >= 0)
                ::close(writer);
    EXPECT_TRUE(ended);
    const CredentialDetection found = detecting.get();
    EXPECT_EQ(found.keyholdAuthorised, std::nullopt);
    EXPECT_TRUE(found.awsProfiles.empty());
}

TEST_F(CredentialDetectionTest, FindsOnePasswordProgramAndApplication)
{
    // Not executable, and in a folder the PATH names only relatively.
    write(root / "bin" / "1password-mcp", "#!/bin/sh\n");
    fs::permissions(root / "bin" / "1password-mcp", fs::perms::owner_read | fs::perms::owner_write);
    executable(project / "rel" / "1password-mcp");
    const std::string path = "rel:" + (root / "bin").string();
    const fs::path before = fs::current_path();
    fs::current_path(project);
    CredentialDetection found = CredentialDetection::detect(places(path));
    fs::current_path(before);
    EXPECT_EQ(found.onePasswordMCP, std::nullopt);
    EXPECT_EQ(found.onePasswordApp, std::nullopt);

    executable(root / "opt" / "1password");
    found = CredentialDetection::detect(places(path));
    EXPECT_EQ(found.onePasswordApp, root / "opt" / "1password");
    EXPECT_TRUE(found.suggestions({}).empty()) << "the application alone suggests nothing";

    write(applications / "1password.desktop", "[Desktop Entry]\nExec=/usr/bin/1password\n");
    executable(home / ".local" / "bin" / "1password-mcp");
    found = CredentialDetection::detect(places(path));
    EXPECT_EQ(found.onePasswordApp, applications / "1password.desktop");
    EXPECT_EQ(found.onePasswordMCP, home / ".local" / "bin" / "1password-mcp");
    EXPECT_EQ(found, CredentialDetection::detect(places(path)));
}

TEST_F(CredentialDetectionTest, SuggestsWhatWasFoundAndNotChosen)
{
    write(applications / "app.quorl.Keyhold.desktop", "[Desktop Entry]\nExec=/opt/keyhold/keyhold\n");
    executable(home / ".local" / "bin" / "1password-mcp");
    write(project / ".env", "");
    write(home / ".aws" / "config", "[default]\n[profile dev]\n");
    const CredentialDetection found = CredentialDetection::detect(places());
    const AgentCredentialSource keyhold{Kind::keyhold, std::nullopt};
    const AgentCredentialSource onePassword{Kind::onePassword, std::nullopt};
    const AgentCredentialSource env{Kind::envFile, ".env"};
    const AgentCredentialSource dev{Kind::awsProfile, "dev"};
    const AgentCredentialSource defaultProfile{Kind::awsProfile, "default"};
    struct Case {
        std::vector<AgentCredentialSource> chosen;
        std::vector<AgentCredentialSource> suggested;
    };
    const std::vector<Case> cases{
        {{}, {keyhold, onePassword, env, defaultProfile, dev}},
        {{dev}, {keyhold, onePassword, env, defaultProfile}},
        {{{Kind::awsProfile, "other"}, {Kind::envFile, "dev"}}, {keyhold, onePassword, env, defaultProfile, dev}},
        {{env, keyhold, onePassword, defaultProfile, dev}, {}},
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(found.suggestions(testCase.chosen), testCase.suggested);
}

} // namespace
} // namespace quorl
