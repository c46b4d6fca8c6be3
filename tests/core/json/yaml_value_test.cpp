#include "core/json/yaml_value.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using Kind = YAMLValue::Kind;

TEST(YAMLValueTest, PlainScalarsResolveByTheFrontmatterRulesAndQuotedOnesStayText)
{
    struct Case {
        const char *text;
        Kind kind;
    };
    const Case cases[] = {
        {"yes", Kind::boolean},          {"No", Kind::boolean},         {"true", Kind::boolean},
        {"FALSE", Kind::boolean},        {"~", Kind::null},             {"null", Kind::null},
        {"", Kind::null},                {"12", Kind::integer},         {"-3", Kind::integer},
        {"0x1F", Kind::integer},         {"2.5", Kind::floating},       {".inf", Kind::floating},
        {"2026-12-19", Kind::timestamp}, {"2026-12-19 10:00:00Z", Kind::timestamp},
        {"Error handling", Kind::string}, {"src/**", Kind::string},     {"y", Kind::string},
        {"9223372036854775808", Kind::floating},
    };
    for (const Case &example : cases) {
        EXPECT_EQ(resolvePlainScalar(example.text).kind, example.kind) << example.text;
        const YAMLValue loaded = loadYAML(std::string("key: ") + example.text);
        ASSERT_TRUE(loaded.isNamedMapping()) << example.text;
        EXPECT_EQ(loaded.find("key")->kind, example.kind) << example.text;
        const YAMLValue quoted = loadYAML(std::string("key: '") + example.text + "'");
        EXPECT_EQ(quoted.find("key")->kind, Kind::string) << example.text;
    }
    EXPECT_EQ(resolvePlainScalar("0x1F").integer, 31);
    EXPECT_EQ(resolvePlainScalar("9223372036854775807").integer, INT64_MAX);
    EXPECT_TRUE(resolvePlainScalar("yes").flag);
    EXPECT_FALSE(resolvePlainScalar("off").flag);
}

TEST(YAMLValueTest, EmitsOneSortedBlockDocumentThatLoadsBackTheSameValue)
{
    YAMLValue nested = YAMLValue::makeMapping();
    nested.set("globs", YAMLValue::makeSequence({YAMLValue::makeString("src/**"), YAMLValue::makeString("*.md")}));
    nested.set("contentMatch", YAMLValue::makeSequence({YAMLValue::makeString("logger.error")}));
    YAMLValue document = YAMLValue::makeMapping();
    document.set("name", YAMLValue::makeString("Error handling"));
    document.set("matchCriteria", nested);
    document.set("Zeta", YAMLValue::makeString("yes"));
    document.set("alpha", YAMLValue::makeString("12"));
    document.set("café", YAMLValue::makeString("Café"));
    document.set("version", YAMLValue::makeInteger(1));

    const std::string text = emitYAML(document);
    EXPECT_EQ(text, "Zeta: 'yes'\n"
                    "alpha: '12'\n"
                    "\"caf\\xE9\": \"Caf\\xE9\"\n"
                    "matchCriteria:\n"
                    "  contentMatch:\n"
                    "  - logger.error\n"
                    "  globs:\n"
                    "  - src/**\n"
                    "  - '*.md'\n"
                    "name: Error handling\n"
                    "version: 1\n");
    const YAMLValue loaded = loadYAML(text);
    for (const YAMLMember &member : document.members)
        EXPECT_EQ(*loaded.find(member.key.text), member.value) << member.key.text;
}

TEST(YAMLValueTest, ReportsTheProblemWhereLibyamlFindsIt)
{
    try {
        loadYAML("name: x\nmatch: files: all");
        ADD_FAILURE() << "loaded";
    } catch (const YAMLLoadError &error) {
        EXPECT_EQ(error.stage, YAMLLoadError::Stage::scanner);
        EXPECT_EQ(error.problem, "mapping values are not allowed in this context");
        EXPECT_EQ(error.line, 1u);
        EXPECT_EQ(error.column, 12u);
    }
    EXPECT_THROW(loadYAML("a: *missing"), YAMLLoadError);
    EXPECT_EQ(loadYAML("a: &x [1, 2]\nb: *x").find("b")->items.size(), 2u);
    EXPECT_EQ(loadYAML("# only a comment\n").kind, Kind::null);
}

TEST(YAMLValueTest, AliasesThatWouldExpandWithoutBoundAreRefused)
{
    std::string text = "a0: &a0 [x, x, x, x, x, x, x, x, x, x]\n";
    for (int level = 1; level < 9; ++level) {
        const std::string previous = "*a" + std::to_string(level - 1);
        text += "a" + std::to_string(level) + ": &a" + std::to_string(level) + " [";
        for (int copy = 0; copy < 10; ++copy)
            text += (copy ? ", " : "") + previous;
        text += "]\n";
    }
    EXPECT_THROW(loadYAML(text), YAMLLoadError);
}

} // namespace
} // namespace quorl
