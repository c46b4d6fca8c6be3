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

// A long text is folded in pieces; what is folded is the same whichever
// character a piece ends at, the half of a surrogate pair among them.
TEST(SearchFoldTest, ALongTextFoldsAsItsCharactersDo)
{
    const QString unit = QString::fromUtf8("\xC3\x89\xF0\x9F\x98\x80"
                                           "e\xCC\x81"); // É, a face, e + acute
    for (const int lead : {0, 1, 2}) {
        QString text(lead, u'x');
        QString expected(lead, u'x');
        for (int repeat = 0; repeat < 3000; ++repeat) {
            text += unit;
            expected += QString::fromUtf8("e\xF0\x9F\x98\x80"
                                          "e");
        }
        EXPECT_EQ(searchFolded(text), expected) << lead;
    }
}

} // namespace
} // namespace quorl::testing
