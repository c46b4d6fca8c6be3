#include "core/json/yaml_value.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using Kind = YAMLValue::Kind;

std::string repeatedPiece(std::string_view piece, int times)
{
    std::string text;
    for (int count = 0; count < times; ++count)
        text += piece;
    return text;
}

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

// Few values, but each a long text: a front matter of a megabyte or two
// that aliased one so would load as gigabytes.
TEST(YAMLValueTest, AliasesOfLongTextsThatWouldExpandWithoutBoundAreRefused)
{
    const std::string longText(64 * 1024, 'x');
    struct Case {
        const char *anchored;
        std::string value;
    };
    const std::vector<Case> cases = {
        {"a text", longText},
        {"a sequence of texts", "[" + longText + ", " + longText + "]"},
        {"a mapping keyed by a text", "{? " + longText + " : 1}"},
    };
    const auto aliased = [](const std::string &value, int copies) {
        std::string text = "a: &long " + value + "\nb: [";
        for (int copy = 0; copy < copies; ++copy)
            text += copy ? ", *long" : "*long";
        return text + "]\n";
    };
    for (const Case &c : cases) {
        EXPECT_EQ(loadYAML(aliased(c.value, 100)).find("b")->items.size(), 100u) << c.anchored;
        try {
            loadYAML(aliased(c.value, 300));
            ADD_FAILURE() << c.anchored << " loaded";
        } catch (const YAMLLoadError &error) {
            EXPECT_EQ(error.problem, "the aliases expand to too large a document") << c.anchored;
        }
    }
}

TEST(YAMLValueTest, SequencesAndMappingsNestedMoreThanSixtyFourLevelsDeepAreRefusedWhereTheyStart)
{
    // Each text nests the given number of sequences and mappings, the
    // outermost included; the mark is where the sixty-fifth one starts.
    struct Case {
        const char *way;
        std::string (*text)(int levels);
        std::size_t line;
        std::size_t column;
    };
    const Case cases[] = {
        {"flow sequences", [](int levels) { return repeatedPiece("[", levels) + repeatedPiece("]", levels); }, 0,
         64},
        {"flow mappings", [](int levels) { return repeatedPiece("{a: ", levels) + "1" + repeatedPiece("}", levels); },
         0, 256},
        {"block mappings",
         [](int levels) {
             std::string text;
             for (int level = 0; level < levels; ++level)
                 text += std::string(2 * level, ' ') + (level + 1 < levels ? "a:\n" : "a: 1\n");
             return text;
         },
         64, 128},
        {"block sequences", [](int levels) { return repeatedPiece("- ", levels) + "1"; }, 0, 128},
        {"an alias of a deep value",
         [](int levels) {
             return "a: &deep " + repeatedPiece("[", levels - 2) + repeatedPiece("]", levels - 2) + "\nb: [*deep]";
         },
         1, 4},
    };
    for (const Case &example : cases) {
        EXPECT_NO_THROW(loadYAML(example.text(64))) << example.way;
        try {
            loadYAML(example.text(65));
            ADD_FAILURE() << example.way << " loaded";
        } catch (const YAMLLoadError &error) {
            EXPECT_EQ(error.stage, YAMLLoadError::Stage::composer) << example.way;
            EXPECT_EQ(error.problem, "the document nests more than 64 levels deep") << example.way;
            EXPECT_EQ(error.line, example.line) << example.way;
            EXPECT_EQ(error.column, example.column) << example.way;
        }
    }
    // Loading recursed once a level and ran out of stack at a few thousand.
    EXPECT_THROW(loadYAML(cases[0].text(10'000)), YAMLLoadError);
}

} // namespace
} // namespace quorl
