#include "record/types/check.h"
#include "support/failure_of.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::failureOf;

TEST(Check, NotBlankRefusesWhitespaceOnly)
{
    for (const char *blank : {"", "   ", "\t\n\u00a0", "\u2028\u3000\r\n", "\u0085"})
        EXPECT_EQ(failureOf([&] { Check::notBlank(blank, "A note"); }), "A note cannot be empty.") << blank;
    for (const char *fine : {" a ", "x", "\u00e9"})
        EXPECT_EQ(failureOf([&] { Check::notBlank(fine, "A note"); }), "") << fine;
}

TEST(Check, OneLineRefusesEveryLineBreak)
{
    for (const char *broken : {"a\nb", "a\rb", "a\r\nb", "a\vb", "a\fb", "a\u0085b", "a\u2028b", "a\u2029b", "\n"})
        EXPECT_EQ(failureOf([&] { Check::oneLine(std::string(broken), "An event's detail"); }),
                  "An event's detail must be one line.")
            << broken;
    EXPECT_EQ(failureOf([] { Check::oneLine(std::nullopt, "x"); }), "");
    EXPECT_EQ(failureOf([] { Check::oneLine(std::string(), "x"); }), "");
    EXPECT_EQ(failureOf([] { Check::oneLine(std::string("a\tb"), "x"); }), "");
}

} // namespace
} // namespace quorl
