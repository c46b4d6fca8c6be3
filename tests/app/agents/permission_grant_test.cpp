#include "app/agents/permission_grant.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

std::vector<std::string> titles(const std::vector<PermissionGrant> &grants)
{
    std::vector<std::string> result;
    for (const auto &grant : grants)
        result.push_back(grant.title());
    return result;
}

JSONValue bash(const char *command)
{
    return JSONValue::makeObject({{"command", command}});
}

TEST(PermissionGrant, CutsACommandDownToItsPrefix)
{
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases{
        {"git status --short", "git status"},
        {"FOO=1 BAR=2 npm run build", "npm run"},
        {"npm -v", "npm"},
        {"ls -la", "ls"},
        {"git", "git"},
        {"git\tstatus", "git status"},
        {"=x make", "=x"},
        {"git status\n", "git status"},
        {"A=1", std::nullopt},
        {"", std::nullopt},
        {"   ", std::nullopt},
    };
    for (const auto &[command, prefix] : cases)
        EXPECT_EQ(PermissionGrant::prefix(command), prefix) << command;
}

TEST(PermissionGrant, OffersNoPrefixForSeveralLinesOrChainedCommands)
{
    for (const char *command : {"cd src\nmake test", "git log|head", "git status; ls", "make && rm -rf build",
                                "npm test || true", "sleep 1 & git push", "git status\r\nrm -rf ~"}) {
        EXPECT_EQ(PermissionGrant::prefix(command), std::nullopt) << command;
        EXPECT_EQ(titles(PermissionGrant::offered("Bash", bash(command))), std::vector<std::string>{"Always allow Bash"})
            << command;
    }
}

TEST(PermissionGrant, OffersThePrefixBeforeTheTool)
{
    EXPECT_EQ(titles(PermissionGrant::offered("Bash", bash("git status --short"))),
              (std::vector<std::string>{"Always allow git status", "Always allow Bash"}));
    EXPECT_EQ(titles(PermissionGrant::offered("bash", bash("git status"))), std::vector<std::string>{"Always allow bash"});
    EXPECT_EQ(titles(PermissionGrant::offered("Bash", JSONValue::makeObject({{"command", 3}}))),
              std::vector<std::string>{"Always allow Bash"});
    EXPECT_EQ(titles(PermissionGrant::offered("Edit", bash("git status"))), std::vector<std::string>{"Always allow Edit"});
}

TEST(PermissionGrant, BuildsItsUpdate)
{
    const JSONValue prefixRule = PermissionGrant::commandPrefix("git status").updates("Bash", {JSONValue("suggested")});
    EXPECT_EQ(prefixRule, JSONValue::decode(R"([{"type": "addRules", "behavior": "allow", "destination": "session",
        "rules": [{"toolName": "Bash", "ruleContent": "git status:*"}]}])"));
    EXPECT_EQ(PermissionGrant::tool("Edit").updates("Edit", {}), JSONValue::decode(R"([{"type": "addRules",
        "behavior": "allow", "destination": "session", "rules": [{"toolName": "Edit"}]}])"));
    const std::vector<JSONValue> suggestions{JSONValue::makeObject({{"type", "setMode"}}), JSONValue(2)};
    EXPECT_EQ(PermissionGrant::tool("Edit").updates("Edit", suggestions), JSONValue(JSONValue::Array(suggestions)));
}

} // namespace
} // namespace quorl
