#include "governance/governance_category_text.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

TEST(GovernanceCategoryTextTest, ReadsTheIdsAsTypedAndTicksRebuildTheText)
{
    struct Case {
        const char *name;
        std::string text;
        std::string id;
        bool ticked;
        std::string expected;
    };
    const Case cases[] = {
        {"an empty text", "", "data:caching", true, "data:caching"},
        {"spaces around a comma", "data:models , ops:logging", "quality:ci-cd", true,
         "data:models, ops:logging, quality:ci-cd"},
        {"unticking takes every occurrence", "data:models, ops:logging, data:models", "data:models", false,
         "ops:logging"},
        {"another entry off keeps other duplicates", "data:models, ops:logging, data:models", "ops:logging", false,
         "data:models, data:models"},
        {"ids outside the catalogue stay", "made:up,, data:models,", "ops:logging", true,
         "made:up, data:models, ops:logging"},
        {"ticking again moves it to the end", "ops:logging, data:models", "ops:logging", true,
         "data:models, ops:logging"},
        {"case counts", "Data:Models", "data:models", false, "Data:Models"},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(governanceCategoryToggled(test.text, test.id, test.ticked), test.expected);
    }
    EXPECT_EQ(governanceCategoryValues(" data:models ,\tops:logging ,, "),
              (std::vector<std::string>{"data:models", "ops:logging"}));
    // Line breaks are not trimmed.
    EXPECT_EQ(governanceCategoryValues("data:models\n"), std::vector<std::string>{"data:models\n"});
}

} // namespace
} // namespace quorl
