#include "lifecycle/engine/lifecycle_engine.h"
#include "support/test_paths.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <set>

namespace quorl {
namespace {

const std::set<std::string> openTools{"note",     "ask",          "defer_to_item",      "read_record",
                                      "register_service", "unregister_service", "service_started"};

TEST(ToolCatalogue, HasFortyFourToolsAndARowForEachButTheSevenOpenOnes)
{
    EXPECT_EQ(LifecycleEngine::toolList().size(), 44u);
    EXPECT_EQ(LifecycleEngine::tools().size(), 44u);
    EXPECT_EQ(LifecycleEngine::toolList().front(), "note");
    EXPECT_EQ(LifecycleEngine::toolList()[38], "start_planning");
    EXPECT_EQ(LifecycleEngine::permissions().size(), 37u);
    std::set<std::string> open;
    for (const std::string &tool : LifecycleEngine::toolList())
        if (!LifecycleEngine::permissions().contains(tool))
            open.insert(tool);
    EXPECT_EQ(open, openTools);
    for (const auto &[tool, permission] : LifecycleEngine::permissions()) {
        SCOPED_TRACE(tool);
        EXPECT_TRUE(LifecycleEngine::tools().contains(tool));
        EXPECT_FALSE(permission.roles.contains(ConversationRole::adhoc));
        EXPECT_FALSE(permission.roles.empty());
    }
    for (const auto *names : {&LifecycleEngine::setupTools(), &LifecycleEngine::serviceTools()})
        for (const std::string &tool : *names)
            EXPECT_TRUE(LifecycleEngine::tools().contains(tool)) << tool;
    EXPECT_EQ(LifecycleEngine::setupTools(), (std::set<std::string>{"set_project_settings", "resolve_setup"}));
    EXPECT_EQ(LifecycleEngine::serviceTools(),
              (std::set<std::string>{"register_service", "unregister_service", "service_started"}));
}

// The bridge offers each role the tools it lists for it; an agent must be
// offered exactly what the engine lets it call.
TEST(ToolCatalogue, TheBridgeOffersEachRoleExactlyTheToolsTheEngineAllows)
{
    const std::string tools = testing::testSourcePath("../resources/ClaudeBridge/lib/tools.mjs");
    const std::string script = "import { toolNamesFor } from 'file://" + tools + "';\n"
                               "const roles = process.argv.slice(1);\n"
                               "console.log(JSON.stringify(Object.fromEntries(roles.map(r => [r, toolNamesFor(r)]))));";
    QStringList arguments{QStringLiteral("--input-type=module"), QStringLiteral("-e"), QString::fromStdString(script),
                          QStringLiteral("--")};
    for (const ConversationRole role : allConversationRoles())
        arguments << QString::fromUtf8(rawValue(role).data(), qsizetype(rawValue(role).size()));
    QProcess node;
    node.start(QStringLiteral("node"), arguments);
    ASSERT_TRUE(node.waitForFinished(30000));
    ASSERT_EQ(node.exitCode(), 0) << node.readAllStandardError().toStdString();
    const JSONValue offered = JSONValue::decode(node.readAllStandardOutput().trimmed().toStdString());

    for (const ConversationRole role : allConversationRoles()) {
        SCOPED_TRACE(std::string(rawValue(role)));
        std::vector<std::string> allowed;
        for (const std::string &tool : LifecycleEngine::toolList()) {
            const auto row = LifecycleEngine::permissions().find(tool);
            if (row == LifecycleEngine::permissions().end() || row->second.roles.contains(role))
                allowed.push_back(tool);
        }
        std::vector<std::string> bridge;
        for (const JSONValue &name : offered[rawValue(role)].array())
            bridge.push_back(name.string().value_or(""));
        EXPECT_EQ(bridge, allowed);
    }
}

} // namespace
} // namespace quorl
