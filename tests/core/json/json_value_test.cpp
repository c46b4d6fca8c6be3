#include "core/json/json_value.h"
#include "core/quorl_error.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(JSONValue, MissingAndNullMembersReadTheSame)
{
    const JSONValue withNull = JSONValue::decode(R"({"a": null})");
    const JSONValue empty = JSONValue::decode("{}");
    EXPECT_TRUE(withNull["a"].isNull());
    EXPECT_TRUE(empty["a"].isNull());
    EXPECT_TRUE(JSONValue::decode("[1]")["a"].isNull());
    EXPECT_TRUE(JSONValue("text")["a"].isNull());
}

TEST(JSONValue, IntegerIsPresentOnlyForExactSignedSixtyFourBitValues)
{
    struct Case {
        const char *json;
        std::optional<std::int64_t> expected;
    };
    const Case cases[] = {
        {"3.0", 3},
        {"3.5", std::nullopt},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {"1e300", std::nullopt},
        {"\"3\"", std::nullopt},
        {"-0", 0},
        {"true", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(JSONValue::decode(c.json).integer(), c.expected) << c.json;
    EXPECT_EQ(JSONValue(std::nan("")).integer(), std::nullopt);
    EXPECT_EQ(JSONValue(std::numeric_limits<double>::infinity()).integer(), std::nullopt);
}

TEST(JSONValue, AccessorsNeverConvertBetweenCases)
{
    EXPECT_TRUE(JSONValue::decode(R"({"a":1})").array().empty());
    EXPECT_TRUE(JSONValue("x").array().empty());
    EXPECT_TRUE(JSONValue().array().empty());
    EXPECT_FALSE(JSONValue("true").boolean());
    EXPECT_FALSE(JSONValue(1).boolean());
    EXPECT_TRUE(JSONValue(true).boolean());
    EXPECT_EQ(JSONValue(5).string(), std::nullopt);
    EXPECT_EQ(JSONValue(false).number(), std::nullopt);
}

TEST(JSONValue, DecodesEachTokenAsItsOwnCase)
{
    const JSONValue value = JSONValue::decode(R"([true, 1, "1", null])");
    ASSERT_EQ(value.array().size(), 4u);
    EXPECT_EQ(value.array()[0].kind(), JSONValue::Kind::boolean);
    EXPECT_EQ(value.array()[1].kind(), JSONValue::Kind::number);
    EXPECT_EQ(value.array()[2].kind(), JSONValue::Kind::string);
    EXPECT_EQ(value.array()[3].kind(), JSONValue::Kind::null);
    EXPECT_EQ(JSONValue::decode(" 42 ").number(), 42.0);
    EXPECT_EQ(JSONValue::decode("\"x\"").string(), "x");
}

TEST(JSONValue, RefusesInvalidTextWithTheReadersError)
{
    for (const char *text : {"", "{", "[1,]", "tru", "1 2", "{\"a\" 1}", "\"\xff\""}) {
        try {
            JSONValue::decode(text);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const JSONError &error) {
            EXPECT_FALSE(std::string(error.what()).empty());
        }
    }
}

TEST(JSONValue, RefusesAnyByteAfterTheValueButWhitespace)
{
    using namespace std::string_literals;
    for (const std::string &text : {"123\0"s, "123\0 "s, "123 \0"s, "{}\0{\"a\": 1}"s, "\"a\"\0"s, "\0"s, "[1]x"s}) {
        EXPECT_THROW(JSONValue::decode(text), JSONError) << text.size();
    }
    EXPECT_EQ(JSONValue::decode("123 \t\r\n").number(), 123.0);
}

TEST(JSONValue, RefusesNestingDeeperThanTheLimit)
{
    const std::string deep(513, '[');
    EXPECT_THROW(JSONValue::decode(deep + std::string(513, ']')), JSONError);
    const JSONValue fine = JSONValue::decode(std::string(512, '[') + std::string(512, ']'));
    EXPECT_EQ(fine.kind(), JSONValue::Kind::array);
}

TEST(JSONValue, DecodesEscapesAndSurrogatePairs)
{
    struct Case {
        const char *json;
        const char *expected;
    };
    const Case cases[] = {
        {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        {R"("\u0041\u00e9\u20AC")", "A\u00e9\u20ac"},
        {R"("\uD83D\uDE00")", "\U0001F600"},
        {R"("caf\u00e9 \ud83d\ude00!")", "caf\u00e9 \U0001F600!"},
        // Half a pair is the replacement character; what follows it is
        // read on its own.
        {R"("\uD83D")", "\uFFFD"},
        {R"("\uD83Dx")", "\uFFFDx"},
        {R"("\uD83D\u0041")", "\uFFFDA"},
        {R"("\uDE00")", "\uFFFD"},
        {R"("\uDE00\uD83D")", "\uFFFD\uFFFD"},
        {R"("\uD83D\uD83D\uDE00")", "\uFFFD\U0001F600"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(JSONValue::decode(c.json).string(), c.expected) << c.json;
    EXPECT_EQ(JSONValue::decode(R"(["\ud800",1])"), JSONValue::makeArray({"\uFFFD", 1}));
    EXPECT_EQ(JSONValue::decode(R"("a\u0000b")").string(), std::string("a\0b", 3));
    for (const char *bad : {R"("\x")", R"("\u12G4")", R"("\u12")", R"("\uD83D\u12G4")", R"("\uD83D\u")", "\"\\",
                            "\"tab\there\""}) {
        EXPECT_THROW(JSONValue::decode(bad), JSONError) << bad;
    }
}

TEST(JSONValue, RefusesMalformedUTF8AnywhereInALongString)
{
    const std::string plain(40, 'p');
    for (const std::string valid : {"\u00e9", "\u20ac", "\U0001F600", "\U0010FFFF"}) {
        for (std::size_t at = 0; at <= plain.size(); at += 3) {
            const std::string text = plain.substr(0, at) + valid + plain.substr(at);
            EXPECT_EQ(JSONValue::decode('"' + text + '"').string(), text) << at;
        }
    }
    // Overlong forms, encoded surrogates, past U+10FFFF, cut short, stray bytes.
    for (const std::string bad : {"\xc0\x80", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xc3", "\xe2\x82",
                                  "\x80", "\xff", "\x1f", "\n"}) {
        for (std::size_t at = 0; at <= plain.size(); at += 5) {
            const std::string text = '"' + plain.substr(0, at) + bad + plain.substr(at) + '"';
            EXPECT_THROW(JSONValue::decode(text), JSONError) << at;
        }
    }
}

TEST(JSONValue, ReadsNumbersAsTheirNearestDouble)
{
    struct Case {
        const char *json;
        double expected;
    };
    const Case cases[] = {
        {"0", 0.0},
        {"-12", -12.0},
        {"1.5e3", 1500.0},
        {"2E-2", 0.02},
        {"18446744073709551615", 18446744073709551615.0},
        {"123456789012345678901234567890", 1.2345678901234568e29},
        {"1e-400", 0.0},
        {"0.1", 0.1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(JSONValue::decode(c.json).number(), c.expected) << c.json;
    EXPECT_FALSE(std::signbit(*JSONValue::decode("-0").number()));
    for (const char *bad : {"1e400", "-1e400", "01", "1.", ".5", "+1", "-", "1e", "1e+", "NaN", "Infinity", "0x10"})
        EXPECT_THROW(JSONValue::decode(bad), JSONError) << bad;
}

TEST(JSONValue, AcceptsOneByteOrderMarkAndKeepsTheLastOfDuplicateKeys)
{
    EXPECT_EQ(JSONValue::decode("\xef\xbb\xbf[1]"), JSONValue::makeArray({1}));
    EXPECT_THROW(JSONValue::decode("\xef\xbb\xbf\xef\xbb\xbf[1]"), JSONError);
    EXPECT_THROW(JSONValue::decode(" \xef\xbb\xbf[1]"), JSONError);
    EXPECT_EQ(JSONValue::decode(R"({"a":1,"b":2,"a":{"c":3}})"),
              JSONValue::makeObject({{"a", JSONValue::makeObject({{"c", 3}})}, {"b", 2}}));
}

TEST(JSONValue, EqualityFollowsThePayloads)
{
    EXPECT_EQ(JSONValue::decode(R"({"b":1,"a":2})"), JSONValue::decode(R"({"a":2,"b":1})"));
    EXPECT_NE(JSONValue::decode("[1,2]"), JSONValue::decode("[2,1]"));
    EXPECT_EQ(JSONValue(0.0), JSONValue(-0.0));
    EXPECT_NE(JSONValue(std::nan("")), JSONValue(std::nan("")));
    EXPECT_NE(JSONValue(1), JSONValue(true));
    EXPECT_NE(JSONValue("1"), JSONValue(1));
    EXPECT_EQ(JSONValue(), JSONValue(nullptr));
    EXPECT_NE(JSONValue::decode(R"({"a":1})"), JSONValue::decode(R"({"a":1,"b":null})"));
}

TEST(JSONValue, StringsCompareUnderCanonicalEquivalence)
{
    EXPECT_EQ(JSONValue("caf\u00e9"), JSONValue("cafe\u0301"));
    EXPECT_EQ(JSONValue::decode(R"(["caf\u00e9"])"), JSONValue::decode(R"(["cafe\u0301"])"));
    EXPECT_NE(JSONValue("cafe"), JSONValue("caf\u00e9"));
}

TEST(JSONValue, EncodesIntegralNumbersAsIntegers)
{
    EXPECT_EQ(JSONValue(7).encode(), "7");
    EXPECT_EQ(JSONValue(-32000).encode(), "-32000");
    EXPECT_EQ(JSONValue(1.5).encode(), "1.5");
    EXPECT_EQ(JSONValue::decode(R"({"id":1,"error":{"code":-32000}})").encode(),
              R"({"error":{"code":-32000},"id":1})");
    EXPECT_EQ(JSONValue::decode(JSONValue(1e300).encode()), JSONValue(1e300));
}

TEST(JSONValue, RoundTripsThroughText)
{
    const JSONValue value = JSONValue::makeObject({
        {"text", "line\nbreak \"quoted\" \u00e9"},
        {"list", JSONValue::makeArray({1, 2.25, false, nullptr, JSONValue::makeObject()})},
        {"big", 123456789012.0},
    });
    EXPECT_EQ(JSONValue::decode(value.encode()), value);
}

TEST(JSONValue, RefusesToEncodeNonFiniteNumbers)
{
    EXPECT_THROW(JSONValue(std::nan("")).encode(), JSONError);
    EXPECT_THROW(JSONValue::makeArray({std::numeric_limits<double>::infinity()}).encode(), JSONError);
}

// The writer's refusal quotes the first text or key that is not UTF-8 by
// its start, its bad bytes as U+FFFD.
TEST(JSONValue, RefusesToEncodeTextThatIsNotUTF8QuotingIt)
{
    const std::string ending = "\" holds bytes that are not UTF-8 (shown as \uFFFD), and Quorl writes it only as UTF-8 "
                               "text; rename the folder or file so named.";
    const std::string longText = std::string(239, 'a') + "\u00e9\xe9";
    const struct {
        const char *name;
        JSONValue value;
        std::string quoted;
    } cases[] = {
        {"a text in a list", JSONValue::makeArray({"fine", "/tmp/caf\xe9"}), "/tmp/caf\uFFFD"},
        {"a key", JSONValue::makeObject({{"ok", 1}, {"caf\xe9", 2}}), "caf\uFFFD"},
        {"a long text, cut between characters", JSONValue(longText), std::string(239, 'a') + "\u2026"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.value.encode();
            ADD_FAILURE() << "encoded";
        } catch (const JSONError &error) {
            EXPECT_EQ(error.what(), "The name or text \"" + c.quoted + ending);
        }
    }
}

TEST(JSONValue, FormattedSortsKeysOverSeveralLines)
{
    const std::string text = JSONValue::decode(R"({"b":1,"a":2})").formatted();
    EXPECT_LT(text.find("\"a\""), text.find("\"b\""));
    EXPECT_NE(text.find('\n'), std::string::npos);
    EXPECT_EQ(JSONValue::makeArray({std::nan("")}).formatted(), "");
}

TEST(JSONValue, SetAndAppendBuildDocuments)
{
    JSONValue message;
    message.set("method", "ping");
    message.set("method", "pong");
    JSONValue list;
    list.append(1);
    list.append("two");
    message.set("params", list);
    EXPECT_EQ(message, JSONValue::decode(R"({"method":"pong","params":[1,"two"]})"));
}

TEST(QuorlError, DescribesItselfWithItsSentence)
{
    const QuorlError error("Provider disconnected.");
    EXPECT_STREQ(error.what(), "Provider disconnected.");
    EXPECT_EQ(errorDescription(std::make_exception_ptr(error)), "Provider disconnected.");
    EXPECT_EQ(errorDescription(std::make_exception_ptr(JSONError("bad json"))), "bad json");
}

} // namespace
} // namespace quorl
