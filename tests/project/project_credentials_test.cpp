#include "project/project_credentials.h"

#include "settings_file_fixture.h"
#include "support/failure_of.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using testing::failureOf;
using Kind = AgentCredentialSource::Kind;
using Sources = ProjectCredentials::Sources;

const std::string rules =
    "### Credentials\n\nThe access you use to build and operate this project's services (cloud accounts, auth "
    "tenants, deploy and admin tokens) is not the software's own configuration, and it is never in the repository. "
    "Never write one into a file, a commit, a note or a message, and never ask the person to paste one. If a task "
    "needs one you cannot find where this section says, ask the person once, naming the credential and where it "
    "should be added.\n\n";
const std::string notChosen =
    "This project has not chosen its sources yet (Project settings \u203A Agent credentials). Look for a `keyhold` "
    "or `1password` MCP server in this conversation before asking.";

using ProjectCredentialsFile = testing::SettingsFileFixture;

TEST_F(ProjectCredentialsFile, LoadsTheStoredKindsOrNamesTheFirstBadEntry)
{
    struct Case {
        std::optional<std::string> credentials;
        Sources sources;
        std::string failure;
    };
    const std::string needsKind =
        "Each of the project's agent credentials needs a kind: keyhold, one_password, env_file, aws_profile.";
    const std::vector<Case> cases{
        {std::nullopt, std::nullopt, ""},
        {"null", std::nullopt, ""},
        {"[]", std::vector<AgentCredentialSource>{}, ""},
        {R"([{"kind": "keyhold", "x": 1}, {"kind": "one_password", "path": "x"}, {"kind": "env_file", "path": "\t.env "},
            {"kind": "aws_profile", "profile": "  dev  "}])",
         std::vector<AgentCredentialSource>{
             {Kind::keyhold, {}}, {Kind::onePassword, {}}, {Kind::envFile, ".env"}, {Kind::awsProfile, "dev"}},
         ""},
        {"{}", {}, "The project's agent credentials must be a list."},
        {R"("keyhold")", {}, "The project's agent credentials must be a list."},
        {R"([{"kind": "vault"}])", {}, needsKind},
        {R"(["keyhold"])", {}, needsKind},
        {R"([{"kind": "onePassword"}])", {}, needsKind},
        {R"([{"kind": "keyhold"}, {}])", {}, needsKind},
        {R"([{"kind": "aws_profile"}])", {}, "The project's aws profile credential needs its profile."},
        {R"([{"kind": "aws_profile", "profile": "  "}])", {}, "The project's aws profile credential needs its profile."},
        {R"([{"kind": "env_file", "path": 3}])", {}, "The project's env file credential needs its path."},
        {R"([{"kind": "env_file", "path": ".env\n"}])", {},
         "The project's env file credential's path must not hold line breaks or other control characters."},
        {R"([{"kind": "aws_profile", "profile": "dev\u0085x"}])", {},
         "The project's aws profile credential's profile must not hold line breaks or other control characters."},
        {R"([{"kind": "aws_profile", "profile": "dev\u2028rm -rf ~"}])", {},
         "The project's aws profile credential's profile must not hold line breaks or other control characters."},
    };
    for (const Case &testCase : cases) {
        const std::string text = testCase.credentials ? R"({"quorl": {"credentials": )" + *testCase.credentials + "}}"
                                                      : std::string(R"({"quorl": {}})");
        write(text);
        if (testCase.failure.empty())
            EXPECT_EQ(ProjectCredentials::load(project), testCase.sources) << text;
        else
            EXPECT_EQ(failureOf([&] { ProjectCredentials::load(project); }), testCase.failure) << text;
    }
    write(R"({"quorl": []})");
    EXPECT_EQ(failureOf([&] { ProjectCredentials::load(project); }), "The project's quorl settings must be an object.");
    fs::remove(file);
    EXPECT_EQ(ProjectCredentials::load(project), std::nullopt);
}

TEST_F(ProjectCredentialsFile, SavesTheWholeListInPlaceAndRemovesWhatBecomesEmpty)
{
    write(R"({"name": "Site", "quorl": {"credentials": [{"kind": "keyhold"}], "colour": "#abcdef"}})" "\n");
    ProjectCredentials::save(std::vector<AgentCredentialSource>{{Kind::awsProfile, "dev"}, {Kind::awsProfile, "prod"},
                                                                {Kind::envFile, std::nullopt}, {Kind::onePassword, {}}},
                             project);
    EXPECT_EQ(read(), "{\n  \"name\": \"Site\",\n  \"quorl\": {\n    \"credentials\": [\n      {\n        \"kind\": "
                      "\"aws_profile\",\n        \"profile\": \"dev\"\n      },\n      {\n        \"kind\": "
                      "\"aws_profile\",\n        \"profile\": \"prod\"\n      },\n      {\n        \"kind\": "
                      "\"env_file\",\n        \"path\": \"\"\n      },\n      {\n        \"kind\": \"one_password\"\n"
                      "      }\n    ],\n    \"colour\": \"#abcdef\"\n  }\n}\n");

    write(R"({"name": "Site", "quorl": {"credentials": []}})");
    ProjectCredentials::save(std::nullopt, project);
    EXPECT_EQ(read(), "{\n  \"name\": \"Site\"\n}");

    const std::string before = *read();
    const std::vector<std::pair<Sources, std::string>> refused{
        {std::vector<AgentCredentialSource>{{Kind::awsProfile, "dev"}, {Kind::awsProfile, "dev"}},
         "A credential source is listed once."},
        {std::vector<AgentCredentialSource>{{Kind::envFile, ".env\r\nrm -rf ~"}},
         "The project's env file credential's path must not hold line breaks or other control characters."},
    };
    for (const auto &[sources, failure] : refused) {
        EXPECT_EQ(failureOf([&] { ProjectCredentials::save(sources, project); }), failure);
        EXPECT_EQ(read(), before);
    }
}

TEST(ProjectCredentials, ServesTheMCPKindsOfTheList)
{
    EXPECT_EQ(ProjectCredentials::served(std::nullopt), std::set<Kind>{Kind::keyhold});
    EXPECT_EQ(ProjectCredentials::served(std::vector<AgentCredentialSource>{}), std::set<Kind>{});
    EXPECT_EQ(ProjectCredentials::served(std::vector<AgentCredentialSource>{
                  {Kind::envFile, ".env"}, {Kind::onePassword, {}}, {Kind::awsProfile, "dev"}}),
              std::set<Kind>{Kind::onePassword});
}

TEST(ProjectCredentials, NamesAndLabelsEachSource)
{
    EXPECT_EQ((AgentCredentialSource{Kind::keyhold, {}}).id(), "keyhold:");
    EXPECT_EQ((AgentCredentialSource{Kind::awsProfile, "dev"}).id(), "aws_profile:dev");
    EXPECT_EQ((AgentCredentialSource{Kind::keyhold, {}}).label(), "Keyhold");
    EXPECT_EQ((AgentCredentialSource{Kind::onePassword, {}}).label(), "1Password");
    EXPECT_EQ((AgentCredentialSource{Kind::envFile, ".env"}).label(), "Env file \u00B7 .env");
    EXPECT_EQ((AgentCredentialSource{Kind::awsProfile, "dev"}).label(), "AWS profile \u00B7 dev");
}

TEST(ProjectCredentials, WritesTheFoundationSectionForEachState)
{
    EXPECT_EQ(ProjectCredentials::foundationSection(std::nullopt), rules + notChosen);
    EXPECT_EQ(ProjectCredentials::foundationSection(std::vector<AgentCredentialSource>{}), rules + notChosen);
    EXPECT_EQ(
        ProjectCredentials::foundationSection(std::vector<AgentCredentialSource>{
            {Kind::envFile, ".env"}, {Kind::awsProfile, "dev"}, {Kind::keyhold, {}}, {Kind::onePassword, {}}}),
        rules
            + "Look here, in this order:\n\n"
              "- **Env file** `.env`: load it into the command that needs it (`set -a; source .env; set +a`). Never "
              "copy its values anywhere.\n"
              "- **AWS**: the CLI profile `dev` (`--profile dev`, or `AWS_PROFILE=dev`). Never another profile or "
              "account.\n"
              "- **Keyhold**: the `keyhold` MCP server. `list_credentials` shows what this project folder is "
              "authorised for; `get_credential` reads one.\n"
              "- **1Password**: the `1password` MCP server (1Password Environments). `list_environments` and "
              "`list_local_env_files` show this project's Environment and the `.env` file it mounts; read the values "
              "from that file, only into the command that needs them.");
}

TEST(ProjectCredentials, QuotesEveryValueThatIsNoPlainShellWord)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"~/.config/site.env", "~/.config/site.env"},
        {"x; rm -rf ~", "'x; rm -rf ~'"},
        {"$(id)", "'$(id)'"},
        {"a`id`", "'a`id`'"},
        {"it's", "'it'\\''s'"},
        {"~/my env", "~/'my env'"},
        {"~", "'~'"},
    };
    for (const auto &[value, word] : cases) {
        EXPECT_EQ((AgentCredentialSource{Kind::envFile, value}).agentLine(),
                  "**Env file** `" + word + "`: load it into the command that needs it (`set -a; source " + word
                      + "; set +a`). Never copy its values anywhere.")
            << value;
        EXPECT_EQ((AgentCredentialSource{Kind::awsProfile, value}).agentLine(),
                  "**AWS**: the CLI profile `" + word + "` (`--profile " + word + "`, or `AWS_PROFILE=" + word
                      + "`). Never another profile or account.")
            << value;
    }
}

TEST(OnePassword, FindsTheFirstExecutableServerInSearchOrder)
{
    QTemporaryDir dir;
    const fs::path root = fs::path(dir.path().toStdString());
    const fs::path home = root / "home";
    const fs::path listed = root / "listed";
    const auto install = [](const fs::path &folder, fs::perms permissions) {
        fs::create_directories(folder);
        std::ofstream(folder / "1password-mcp") << "#!/bin/sh\n";
        fs::permissions(folder / "1password-mcp", permissions);
    };
    install(home / ".local" / "bin", fs::perms::owner_read | fs::perms::owner_write);
    install(listed, fs::perms::owner_all);
    fs::create_directories(root / "relative");
    install(root / "relative", fs::perms::owner_all);
    const fs::path previous = fs::current_path();
    fs::current_path(root);
    EXPECT_EQ(OnePassword::mcpBinary(home, "relative:" + listed.string()), listed / "1password-mcp");
    EXPECT_EQ(OnePassword::mcpBinary(home, "relative::"), std::nullopt);
    fs::current_path(previous);
    EXPECT_EQ(OnePassword::mcpBinary(home, std::nullopt), std::nullopt);
    install(home / ".local" / "bin", fs::perms::owner_all);
    EXPECT_EQ(OnePassword::mcpBinary(home, listed.string()), home / ".local" / "bin" / "1password-mcp");
    EXPECT_EQ(OnePassword::mcpServer("/x/1password-mcp"),
              JSONValue::decode(R"({"type": "stdio", "command": "/x/1password-mcp", "args": []})"));
}

} // namespace
} // namespace quorl
