#include "core/json/valid_text.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Bytes that are no UTF-8, in a string at any depth or in a member's name,
// become U+FFFD, so the value can be written; the rest stays as it was.
TEST(ValidText, ReplacesBytesThatAreNoUTF8WhereverTheyStandSoTheValueCanBeWritten)
{
    JSONValue nested = JSONValue::makeObject({{"title", "Loaf\xff"}, {"count", 2}, {"done", true}});
    nested.set("caf\xe9", "x");
    const JSONValue value
        = JSONValue::makeObject({{"items", JSONValue::makeArray({nested, "\xc3", "fine \u00e9", nullptr})}});
    EXPECT_THROW(value.encode(), JSONError);

    JSONValue expectedNested = JSONValue::makeObject({{"title", "Loaf\uFFFD"}, {"count", 2}, {"done", true}});
    expectedNested.set("caf\uFFFD", "x");
    const JSONValue expected = JSONValue::makeObject(
        {{"items", JSONValue::makeArray({expectedNested, "\uFFFD", "fine \u00e9", nullptr})}});
    const JSONValue mended = withValidText(value);
    EXPECT_EQ(mended, expected);
    EXPECT_EQ(JSONValue::decode(mended.encode()), expected);
}

} // namespace
} // namespace quorl
