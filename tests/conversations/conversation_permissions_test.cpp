#include "conversations/conversation_permissions.h"

#include "support/failure_of.h"
#include "support/json_value_printer.h"

namespace quorl {
namespace {

using CodexPolicy = ConversationPermissions::CodexPolicy;

TEST(ConversationPermissions, TurnsEachCodexModeIntoItsPolicy)
{
    const std::string project = "/Users/me/Mes projets/Café";
    const CodexPolicy bypass("bypassPermissions", project);
    EXPECT_EQ(bypass.approvalPolicy, "never");
    EXPECT_EQ(bypass.sandbox, "danger-full-access");
    EXPECT_EQ(bypass.sandboxPolicy, JSONValue::decode(R"({"type": "dangerFullAccess"})"));

    const CodexPolicy plan("plan", project);
    EXPECT_EQ(plan.approvalPolicy, "untrusted");
    EXPECT_EQ(plan.sandbox, "read-only");
    EXPECT_EQ(plan.sandboxPolicy, JSONValue::decode(R"({"type": "readOnly", "networkAccess": false})"));

    const CodexPolicy standard("default", project);
    EXPECT_EQ(standard.approvalPolicy, "untrusted");
    EXPECT_EQ(standard.sandbox, "workspace-write");
    EXPECT_EQ(standard.sandboxPolicy.encode(),
              R"({"excludeSlashTmp":false,"excludeTmpdirEnvVar":false,"networkAccess":false,)"
              R"("type":"workspaceWrite","writableRoots":["/Users/me/Mes projets/Café"]})");

    for (const char *mode : {"bypassPermissions", "plan"})
        EXPECT_EQ(CodexPolicy(mode, ""), CodexPolicy(mode, project)) << mode << " does not depend on the project";
}

TEST(ConversationPermissions, RefusesEveryOtherModeWithItsTextUnchanged)
{
    for (const char *mode : {"acceptEdits", "", "Default", "PLAN", " plan", "plan ", "bypasspermissions"})
        EXPECT_EQ(testing::failureOf([&] { CodexPolicy(mode, "/p"); }),
                  std::string("Unsupported Codex access mode: ") + mode);
}

TEST(ConversationPermissions, OffersEveryModeWithItsLabelInPickerOrder)
{
    std::vector<std::pair<std::string_view, std::string_view>> offered;
    for (const auto &choice : ConversationPermissions::choices)
        offered.emplace_back(choice.mode, choice.label);
    EXPECT_EQ(offered, (std::vector<std::pair<std::string_view, std::string_view>>{
                           {"bypassPermissions", "Full access"},
                           {"default", "Ask permission"},
                           {"acceptEdits", "Auto-edit"},
                           {"plan", "Plan"},
                       }));
}

} // namespace
} // namespace quorl
