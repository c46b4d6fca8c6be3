#include "record/vocabulary/one_line.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(OneLine, JoinsTheTrimmedNonEmptyLines)
{
    const std::pair<std::string, std::string> cases[] = {
        {"  first line \n\n\t second line\t", "first line \u00B7 second line"},
        {"\n \r\n\u2028 \u3000\n", ""},
        {"one\r\ntwo", "one \u00B7 two"},
        {"  inside  spaces  ", "inside  spaces"},
        {"a\u000Bb\u000Cc\u0085d\u2029e\rf", "a \u00B7 b \u00B7 c \u00B7 d \u00B7 e \u00B7 f"},
        {"\u00A0no-break\u00A0", "no-break"},
        {"", ""},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(oneLine(text), expected) << text;
}

} // namespace
} // namespace quorl
