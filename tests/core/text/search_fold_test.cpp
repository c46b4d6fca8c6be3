#include "core/text/search_fold.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

TEST(SearchFoldTest, FindsTextsWhateverTheirCaseAndAccentsAndKeepsTheQueryAsTyped)
{
    struct Case {
        const char *text;
        const char *query;
        bool found;
    };
    const Case cases[] = {
        {"Café", "cafe", true},
        {"cafe", "CAFÉ", true},
        {"Crème brûlée", "creme BRU", true},
        {"Release 2.4.0", "", true},
        {"Checkout", "out", true},
        // A trailing space is searched for, not dropped.
        {"Checkout", "out ", false},
        {"Checkout flow", "out ", true},
        {"Checkout", "in", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(foldedContains(std::string(c.text), QString::fromUtf8(c.query)), c.found)
            << c.text << " / '" << c.query << "'";
}

TEST(SearchFoldTest, DecomposedAndComposedAccentsFoldAlike)
{
    const QString composed = QString::fromUtf8("\xC3\xA9");   // é
    const QString decomposed = QString::fromUtf8("e\xCC\x81"); // e + combining acute
    EXPECT_EQ(searchFolded(composed), searchFolded(decomposed));
    EXPECT_EQ(searchFolded(composed), QStringLiteral("e"));
}

} // namespace
} // namespace quorl::testing
