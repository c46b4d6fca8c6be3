#include "record/types/option.h"
#include "record/types/option_draft.h"

#include "record_rows.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace quorl::testing;

Option optionTitled(std::string title, std::int64_t position = 0)
{
    return Option(OptionAboutKind::question, QUuid::createUuid(), position, std::move(title), "", false);
}

TEST(Option, RoundTripsThroughItsRow)
{
    Option option(OptionAboutKind::show, QUuid::createUuid(), 2, "Keep it", "two\nlines", true);
    option = stampedSample(option);
    EXPECT_EQ(Option::schema.decode(storedRow(option)), option);
    const Columns columns = Option::schema.encode(optionTitled("Plain"));
    EXPECT_EQ(encodedColumns(option), (std::vector<std::string>{"about_kind", "about_id", "position", "title",
                                                                 "detail", "recommended"}));
    EXPECT_EQ(columns[5].second, SQLValue(0));
}

TEST(Option, DecodingNamesTheBadColumn)
{
    expectDecodingFailures(optionTitled("Plain"),
                         {
                             {"recommended", SQLValue(2), "options.recommended is not a boolean."},
                             {"position", SQLValue("1"), "options.position is not an integer."},
                             {"position", SQLValue(), "options.position is not present."},
                             {"about_kind", SQLValue("answer"),
                              "options.about_kind is not one of show, question but 'answer'."},
                             {"about_kind", SQLValue(), "options.about_kind is not present."},
                             {"title", SQLValue(1), "options.title is not text."},
                             {"detail", SQLValue(), "options.detail is not present."},
                         });
    const Row badTwice = withValue(withValue(storedRow(optionTitled("Plain")), "about_kind", SQLValue()), "title",
                                    SQLValue());
    EXPECT_EQ(decodingFailure<Option>(badTwice), "options.about_kind is not present.");
}

TEST(Option, ValidationAppliesItsRulesInOrder)
{
    struct Case {
        Option option;
        std::string expected;
    };
    const Case cases[] = {
        {optionTitled("Plain"), ""},
        {optionTitled("with\ttab"), ""},
        {optionTitled("  \n "), "An option's title cannot be empty."},
        {optionTitled("two\nwords"), "An option's title must be one line."},
        {optionTitled("line\u2028separator"), "An option's title must be one line."},
        {optionTitled("Plain", -1), "An option's position is not negative."},
        {optionTitled("", -1), "An option's title cannot be empty."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(refusal(c.option), c.expected) << c.option.title;
}

TEST(OptionDraft, ComparesItsThreeFields)
{
    EXPECT_EQ((OptionDraft{"A", "detail", true}), (OptionDraft{"A", "detail", true}));
    EXPECT_NE((OptionDraft{"A", "detail", true}), (OptionDraft{"A", "detail", false}));
    const OptionDraft empty{"", "", false};
    EXPECT_EQ(refusal(Option(OptionAboutKind::show, QUuid::createUuid(), 0, empty.title, empty.detail,
                                       empty.recommended)),
              "An option's title cannot be empty.");
}

} // namespace
} // namespace quorl
