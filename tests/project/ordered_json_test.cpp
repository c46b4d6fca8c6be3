#include "project/ordered_json.h"

#include "support/failure_of.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::failureOf;

std::string parseFailure(std::string_view text)
{
    return failureOf([&] { OrderedJSON::parse(text); });
}

TEST(OrderedJSON, NamesTheReasonAndTheByteOfEveryParseFailure)
{
    struct Case {
        std::string text;
        std::string reason;
        std::size_t offset;
    };
    const std::vector<Case> cases{
        {"", "The settings file ends early", 0},
        {"  \n", "The settings file ends early", 3},
        {"\xEF\xBB\xBF{}", "Expected a value", 0},
        {R"({"a":1} x)", "Unexpected text after the JSON value", 8},
        {"[1,]", "Expected a value", 3},
        {R"({"a":1,})", "Expected a key", 7},
        {"{", "Expected a key", 1},
        {"[", "The settings file ends early", 1},
        {"[1", "The settings file ends early", 2},
        {R"({"a":1)", "The settings file ends early", 6},
        {R"({"a" 1})", "Expected ':'", 5},
        {R"({"a")", "Expected ':'", 4},
        {R"({"a":1 "b":2})", "Expected ',' or '}'", 7},
        {"[1 2]", "Expected ',' or ']'", 3},
        {"1.", "Expected digits", 2},
        {"1e", "Expected an exponent", 2},
        {"1e+", "Expected an exponent", 3},
        {"-x", "Expected a value", 1},
        {"]", "Expected a value", 0},
        {"tru", "Expected true", 0},
        {"[fals]", "Expected false", 1},
        {"nul", "Expected null", 0},
        {"truex", "Unexpected text after the JSON value", 4},
        {R"("a\")", "A string that does not end", 4},
        {R"("abc)", "A string that does not end", 4},
        {"\"a\tb\"", "A control character in a string", 2},
        {R"("\x")", "An invalid escape", 3},
        {R"("\u12")", "An invalid \\u escape", 3},
        {R"("\u+041")", "An invalid \\u escape", 3},
        {R"("\ud83d")", "An invalid \\u escape", 7},
        {R"("\ude00")", "An invalid \\u escape", 7},
        {R"("\ud83d\u0041")", "An invalid \\u escape", 13},
        {R"("\ud83d\uzzzz")", "An invalid \\u escape", 9},
        {"\"\xC3\xA9\" x", "Unexpected text after the JSON value", 5},
    };
    for (const Case &testCase : cases)
        EXPECT_EQ(parseFailure(testCase.text),
                  testCase.reason + " at byte " + std::to_string(testCase.offset) + " of the settings file.")
            << testCase.text;
}

TEST(OrderedJSON, ResolvesEscapesIntoCharacters)
{
    EXPECT_EQ(OrderedJSON::parse(R"("\ud83d\ude00")").text(), "\xF0\x9F\x98\x80");
    EXPECT_EQ(OrderedJSON::parse(R"("\u00E9")"), OrderedJSON::parse(R"("\u00e9")"));
    EXPECT_EQ(OrderedJSON::parse(R"("\u00e9")").text(), "\xC3\xA9");
    EXPECT_EQ(OrderedJSON::parse(R"("\u0000")").text(), std::string(1, '\0'));
    EXPECT_EQ(OrderedJSON::parse(R"("\"\/\\\b\f\n\r\t")").text(), "\"/\\\b\f\n\r\t");
}

TEST(OrderedJSON, KeepsOrderDuplicateKeysAndNumberTextsThroughARewrite)
{
    const OrderedJSON parsed =
        OrderedJSON::parse(R"({"z": 1.50, "a": [1E+3, 007, -0], "z": {"m": true, "b": null}, "s": "x\/y"})");
    const std::string text = parsed.rendered(0);
    EXPECT_EQ(text, "{\n  \"z\": 1.50,\n  \"a\": [\n    1E+3,\n    007,\n    -0\n  ],\n  \"z\": {\n    \"m\": true,\n"
                    "    \"b\": null\n  },\n  \"s\": \"x/y\"\n}");
    EXPECT_EQ(OrderedJSON::parse(text), parsed);
    EXPECT_NE(OrderedJSON::parse("1"), OrderedJSON::parse("1.0"));
    EXPECT_NE(OrderedJSON::parse(R"({"a":1,"b":2})"), OrderedJSON::parse(R"({"b":2,"a":1})"));
}

TEST(OrderedJSON, RendersTheNestedSampleByteForByte)
{
    EXPECT_EQ(OrderedJSON::parse(R"({"a":[1,{"b":null}]})").rendered(0),
              "{\n  \"a\": [\n    1,\n    {\n      \"b\": null\n    }\n  ]\n}");
    EXPECT_EQ(OrderedJSON::parse(R"({"quorl":{},"list":[]})").rendered(0), "{\n  \"quorl\": {},\n  \"list\": []\n}");
    EXPECT_EQ(OrderedJSON::parse(R"({"a":{"b":1}})").rendered(1), "{\n    \"a\": {\n      \"b\": 1\n    }\n  }");
}

TEST(OrderedJSON, QuotesControlCharactersAndLeavesTheRestAsWritten)
{
    EXPECT_EQ(OrderedJSON::quoted("\x1f\x1b/\x7f\xC3\xA9\"\\\b\t\n\f\r"),
              "\"\\u001f\\u001b/\x7f\xC3\xA9\\\"\\\\\\b\\t\\n\\f\\r\"");
    EXPECT_EQ(OrderedJSON::quoted(std::string(1, '\0')), "\"\\u0000\"");
}

TEST(OrderedJSON, LooksUpAndSetsTheFirstMemberOfAKey)
{
    OrderedJSON object = OrderedJSON::parse(R"({"b":1,"a":2,"b":3})");
    ASSERT_EQ(object.members().size(), 3u);
    EXPECT_EQ(object["b"]->text(), "1");
    EXPECT_EQ(object["missing"], nullptr);
    object.set("b", OrderedJSON::number("5"));
    EXPECT_EQ(object, OrderedJSON::parse(R"({"b":5,"a":2,"b":3})"));
    object.set("b", std::nullopt);
    EXPECT_EQ(object, OrderedJSON::parse(R"({"a":2,"b":3})"));
    object.set("new", OrderedJSON::string("x"));
    object.set("gone", std::nullopt);
    EXPECT_EQ(object, OrderedJSON::parse(R"({"a":2,"b":3,"new":"x"})"));

    for (const char *text : {"[1]", R"("s")", "1", "true", "null"}) {
        OrderedJSON other = OrderedJSON::parse(text);
        other.set("a", OrderedJSON::number("1"));
        EXPECT_EQ(other, OrderedJSON::parse(text)) << text;
        EXPECT_EQ(other["a"], nullptr) << text;
    }
}

TEST(OrderedJSON, RefusesNestingBeyondItsDepthWithoutExhaustingTheStack)
{
    EXPECT_EQ(parseFailure(std::string(100'000, '[')), "Nesting deeper than 512 levels at byte 512 of the settings file.");
    EXPECT_EQ(parseFailure(std::string(100'000, '{')), "Expected a key at byte 1 of the settings file.");
    std::string objects;
    for (int level = 0; level < 100'000; ++level)
        objects += R"({"a":)";
    EXPECT_EQ(parseFailure(objects), "Nesting deeper than 512 levels at byte 2560 of the settings file.");

    const std::string deepest = std::string(OrderedJSON::maximumDepth, '[') + std::string(OrderedJSON::maximumDepth, ']');
    const OrderedJSON parsed = OrderedJSON::parse(deepest);
    EXPECT_EQ(OrderedJSON::parse(parsed.rendered(0)), parsed);
}

} // namespace
} // namespace quorl
