#include "core/text/blank_trimming.h"

#include <gtest/gtest.h>

#include <string>

namespace quorl::testing {
namespace {

// Blank as QString::trimmed() reads it: white space of every kind, beyond
// ASCII too, and nothing else; a byte that is no UTF-8 counts as text.
TEST(BlankTrimmingTest, BlankTextIsWhiteSpaceAloneAsQtReadsIt)
{
    struct Case {
        const char *name;
        std::string text;
        bool blank;
    };
    const Case cases[] = {
        {"empty", "", true},
        {"ASCII white space", " \t\n\v\f\r ", true},
        {"a letter after spaces", "   \n a", false},
        {"a letter before spaces", "a   ", false},
        {"a control character", "\x1c", false},
        {"a zero byte", std::string(" \0 ", 3), false},
        {"no-break and ideographic spaces", " \u00A0\u3000\u2028 ", true},
        {"a letter after wide spaces", "\u00A0\u3000 x", false},
        {"a letter beyond ASCII", "  \u00E9", false},
        {"a byte that is no UTF-8", " \xFF ", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isBlankText(c.text), c.blank);
        EXPECT_EQ(isBlankText(c.text), QString::fromStdString(c.text).trimmed().isEmpty());
    }
}

} // namespace
} // namespace quorl::testing
