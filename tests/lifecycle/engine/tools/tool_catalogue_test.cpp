#include "lifecycle/engine/tools/tool_catalogue.h"
#include "lifecycle/engine/tools/tool_schemas.h"
#include "project/workspace_conventions.h"
#include "support/test_paths.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>

namespace quorl {
namespace {

const std::set<std::string> openTools{"note",     "ask",          "defer_to_item",      "read_record",
                                      "register_service", "unregister_service", "service_started"};

TEST(ToolCatalogue, HasFortyFourToolsAndARowForEachButTheSevenOpenOnes)
{
    EXPECT_EQ(ToolCatalogue::list().size(), 44u);
    EXPECT_EQ(ToolCatalogue::names().size(), 44u);
    EXPECT_EQ(ToolCatalogue::list().front(), "note");
    EXPECT_EQ(ToolCatalogue::list()[38], "start_planning");
    EXPECT_EQ(ToolCatalogue::permissions().size(), 37u);
    std::set<std::string> open;
    for (const std::string &tool : ToolCatalogue::list())
        if (!ToolCatalogue::permissions().contains(tool))
            open.insert(tool);
    EXPECT_EQ(open, openTools);
    for (const auto &[tool, permission] : ToolCatalogue::permissions()) {
        SCOPED_TRACE(tool);
        EXPECT_TRUE(ToolCatalogue::names().contains(tool));
        EXPECT_FALSE(permission.roles.contains(ConversationRole::adhoc));
        EXPECT_FALSE(permission.roles.empty());
    }
    for (const auto *names : {&ToolCatalogue::setupTools(), &ToolCatalogue::serviceTools()})
        for (const std::string &tool : *names)
            EXPECT_TRUE(ToolCatalogue::names().contains(tool)) << tool;
    EXPECT_EQ(ToolCatalogue::setupTools(), (std::set<std::string>{"set_project_settings", "resolve_setup"}));
    EXPECT_EQ(ToolCatalogue::serviceTools(),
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
        for (const std::string &tool : ToolCatalogue::list()) {
            const auto row = ToolCatalogue::permissions().find(tool);
            if (row == ToolCatalogue::permissions().end() || row->second.roles.contains(role))
                allowed.push_back(tool);
        }
        std::vector<std::string> bridge;
        for (const JSONValue &name : offered[rawValue(role)].array())
            bridge.push_back(name.string().value_or(""));
        EXPECT_EQ(bridge, allowed);
    }
}

// Every object of a schema names as required only keys it offers, and
// every key says what it is for; the agent has nothing else to go by.
void expectWellFormed(const JSONValue &schema, const std::string &path)
{
    SCOPED_TRACE(path);
    const std::string type = schema["type"].string().value_or("");
    if (type == "object") {
        ASSERT_TRUE(schema["properties"].isObject());
        for (const JSONValue &key : schema["required"].array())
            EXPECT_TRUE(schema["properties"][key.string().value_or("")].isObject()) << key.encode();
        for (const auto &[key, property] : *schema["properties"].objectMembers()) {
            EXPECT_FALSE(property["description"].string().value_or("").empty()) << key;
            expectWellFormed(property, path + "." + key);
        }
    } else if (type == "array") {
        ASSERT_TRUE(schema["items"].isObject());
        expectWellFormed(schema["items"], path + "[]");
    }
    if (!schema["enum"].isNull()) {
        EXPECT_EQ(type, "string");
        EXPECT_FALSE(schema["enum"].array().empty());
    }
}

// The catalogue the bridge offers and the engine reads by is one file:
// its tools are the engine's, in the engine's order, each with the roles of
// its permission row (none for an open tool), a description of a few
// sentences and a well-formed object schema.
TEST(ToolCatalogue, TheCatalogueFileHoldsTheEnginesToolsRolesAndASchemaForEach)
{
    QFile file(QString::fromStdString(testing::testSourcePath("../resources/ClaudeBridge/lib/tool-catalogue.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(JSONValue::decode(file.readAll().toStdString()), toolCatalogue());

    const auto &entries = toolCatalogue()["tools"].array();
    std::vector<std::string> names;
    for (const JSONValue &entry : entries)
        names.push_back(entry["name"].string().value_or(""));
    ASSERT_EQ(names, ToolCatalogue::list());
    for (const JSONValue &entry : entries) {
        const std::string name = names[std::size_t(&entry - entries.data())];
        SCOPED_TRACE(name);
        const auto row = ToolCatalogue::permissions().find(name);
        if (row == ToolCatalogue::permissions().end()) {
            EXPECT_TRUE(entry["roles"].isNull());
        } else {
            std::set<std::string> roles;
            for (const JSONValue &role : entry["roles"].array())
                roles.insert(role.string().value_or(""));
            std::set<std::string> allowed;
            for (const ConversationRole role : row->second.roles)
                allowed.insert(std::string(rawValue(role)));
            EXPECT_EQ(roles, allowed);
        }
        const std::string description = entry["description"].string().value_or("");
        EXPECT_GE(std::count(description.begin(), description.end(), '.'), 2) << description;
        EXPECT_EQ(entry["input"]["type"].string(), "object");
        expectWellFormed(entry["input"], name);
        EXPECT_EQ(toolInputSchema(name), &entry["input"]);
    }
    EXPECT_EQ(toolInputSchema("Note"), nullptr);
}

// The conventions setting takes ids from Quorl's own list, which an agent
// cannot guess; the key's description spells them out, so it must follow
// that list whenever a convention is added or renamed.
TEST(ToolCatalogue, TheConventionsSettingListsEveryConventionIdQuorlKnows)
{
    const JSONValue *schema = toolInputSchema("set_project_settings");
    ASSERT_NE(schema, nullptr);
    const std::string description = (*schema)["properties"]["conventions"]["description"].string().value_or("");
    const std::size_t colon = description.find("): ");
    ASSERT_NE(colon, std::string::npos) << description;
    ASSERT_TRUE(description.ends_with("."));
    std::vector<std::string> listed;
    const std::string list = description.substr(colon + 3, description.size() - colon - 4);
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(", ", start), list.size());
        listed.push_back(list.substr(start, end - start));
        start = end + 2;
    }
    std::vector<std::string> known;
    for (const WorkspaceConvention &convention : WorkspaceConventions::all())
        known.push_back(convention.id);
    EXPECT_EQ(listed, known);
}

std::string sourceText(const std::string &relative)
{
    QFile file(QString::fromStdString(testing::testSourcePath(relative)));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll().toStdString();
}

// The lower-case words a text sets as code (`run_gate`), in order.
std::vector<std::string> codeWords(const std::string &text)
{
    static const QRegularExpression code(QStringLiteral("`([a-z][a-z_]*)`"));
    std::vector<std::string> words;
    for (const QRegularExpressionMatch &match : code.globalMatch(QString::fromStdString(text)))
        words.push_back(match.captured(1).toStdString());
    return words;
}

void collectKeys(const JSONValue &schema, std::set<std::string> &keys)
{
    if (schema["type"].string() == "array")
        collectKeys(schema["items"], keys);
    if (const JSONValue::Object *properties = schema["properties"].objectMembers())
        for (const auto &[key, property] : *properties) {
            keys.insert(key);
            collectKeys(property, keys);
        }
}

// The role skills and the foundation block are the agents' guide to the
// catalogue, so they name tools as the catalogue has them: a role's skill
// names every tool its role may call that not every role may, no tool its
// role may not call, and otherwise only the keys of its tools; the
// foundation names only tools.
TEST(ToolCatalogue, TheRoleSkillsAndTheFoundationNameTheToolsAsTheCatalogueHasThem)
{
    std::set<std::string> known;
    for (const std::string &tool : ToolCatalogue::list())
        known.insert(tool);
    const std::string foundation = sourceText("../resources/Agents/Foundation.md");
    ASSERT_FALSE(foundation.empty());
    for (const std::string &word : codeWords(foundation))
        EXPECT_TRUE(known.contains(word)) << "the foundation names " << word;

    for (const ConversationRole role : allConversationRoles()) {
        const std::optional<std::string> name = skill(role);
        if (!name)
            continue;
        SCOPED_TRACE(*name);
        const std::string text = sourceText("../resources/Agents/Skills/" + *name + ".md");
        ASSERT_FALSE(text.empty());
        std::set<std::string> mayCall;
        std::set<std::string> keys;
        for (const std::string &tool : ToolCatalogue::list()) {
            const auto row = ToolCatalogue::permissions().find(tool);
            if (row != ToolCatalogue::permissions().end() && !row->second.roles.contains(role))
                continue;
            mayCall.insert(tool);
            collectKeys(*toolInputSchema(tool), keys);
        }
        const std::vector<std::string> words = codeWords(text);
        const std::set<std::string> named(words.begin(), words.end());
        for (const std::string &word : named) {
            if (known.contains(word)) {
                EXPECT_TRUE(mayCall.contains(word)) << "names " << word << ", which the role may not call";
            } else {
                EXPECT_TRUE(keys.contains(word)) << "names " << word << ", neither a tool nor a key of one";
            }
        }
        for (const std::string &tool : mayCall) {
            if (ToolCatalogue::permissions().contains(tool)) {
                EXPECT_TRUE(named.contains(tool)) << "leaves out " << tool;
            }
        }
    }
}

} // namespace
} // namespace quorl
