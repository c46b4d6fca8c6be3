#include "record/types/input.h"

#include "record_rows.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace quorl::testing;

Input inputOf(InputKind kind)
{
    return Input(kind, QUuid::createUuid(), std::nullopt, std::nullopt, at("2026-03-04T10:00:00.000Z"),
                 Party::quorl(), std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt);
}

Input answered(Input input, InputVerdict verdict)
{
    input.answeredAt = at("2026-03-04T11:00:00.000Z");
    input.verdict = verdict;
    return input;
}

TEST(Input, EncodesTheSubjectKindOfItsKind)
{
    struct Case {
        InputKind kind;
        const char *aboutKind;
    };
    const Case cases[] = {
        {InputKind::look, "show"},          {InputKind::direction, "show"},   {InputKind::answer, "question"},
        {InputKind::greenLight, "epic"},    {InputKind::investigate, "item"}, {InputKind::signOff, "item"},
        {InputKind::housekeeping, "finding"},
    };
    for (const Case &c : cases) {
        const Columns columns = Input::schema.encode(inputOf(c.kind));
        ASSERT_EQ(columns.size(), 13u);
        EXPECT_EQ(columns[1], (std::pair<std::string, SQLValue>("about_kind", c.aboutKind)));
    }
    EXPECT_EQ(encodedColumns(inputOf(InputKind::look)),
              (std::vector<std::string>{"kind", "about_kind", "about_id", "surface_id", "holds_up", "opened_at",
                                        "opened_by", "minutes", "answered_at", "verdict", "answer", "holds",
                                        "option_id"}));
}

TEST(Input, RoundTripsThroughItsRow)
{
    const QUuid agent = uuid("6f9619ff-8b86-d011-b42d-00c04fc964ff");
    Input input(InputKind::housekeeping, QUuid::createUuid(), QUuid::createUuid(), QUuid::createUuid(),
                at("2026-03-04T10:00:00.000Z"), Party::conversation(agent), 15, at("2026-03-04T10:30:00.000Z"),
                InputVerdict::doIt, "", QUuid::createUuid(), std::nullopt);
    input = stampedSample(input);
    const Row row = storedRow(input);
    EXPECT_EQ(row.value("opened_by"), SQLValue("6f9619ff-8b86-d011-b42d-00c04fc964ff"));
    EXPECT_EQ(Input::schema.decode(row), input);
    const Input open = stampedSample(inputOf(InputKind::direction));
    EXPECT_EQ(Input::schema.decode(storedRow(open)), open);
}

TEST(Input, IsOpenUntilAnsweredOrDeleted)
{
    Input input = inputOf(InputKind::look);
    EXPECT_TRUE(input.isOpen());
    EXPECT_FALSE(answered(input, InputVerdict::approved).isOpen());
    input.deletedAt = at("2026-03-05T00:00:00.000Z");
    EXPECT_FALSE(input.isOpen());
}

TEST(Input, DecodingNamesTheBadColumn)
{
    const Input look = inputOf(InputKind::look);
    expectDecodingFailures(look, {
                                   {"kind", SQLValue(), "inputs.kind is not present."},
                                   {"opened_by", SQLValue("nobody"),
                                    "'nobody' is not the person, Quorl or a conversation id."},
                                   {"opened_by", SQLValue(), "inputs.opened_by is not present."},
                                   {"opened_by", SQLValue(1), "inputs.opened_by is not text."},
                                   {"minutes", SQLValue("5"), "inputs.minutes is not an integer."},
                                   {"answer", SQLValue(5), "inputs.answer is not text."},
                                   {"about_kind", SQLValue("epic"), "inputs.about_kind does not match its kind."},
                                   {"about_kind", SQLValue(), "inputs.about_kind is not present."},
                               });
    const Row mismatchedWithoutID = withValue(withValue(storedRow(look), "about_kind", SQLValue("epic")), "id",
                                               SQLValue());
    EXPECT_EQ(decodingFailure<Input>(mismatchedWithoutID), "inputs.id is not present.");
}

TEST(Input, ValidationAppliesItsRulesInOrder)
{
    const std::string together = "An input's answer time and verdict go together.";
    struct Case {
        Input input;
        std::string expected;
    };
    Input verdictOnly = inputOf(InputKind::look);
    verdictOnly.verdict = InputVerdict::approved;
    Input timeOnly = inputOf(InputKind::look);
    timeOnly.answeredAt = at("2026-03-04T11:00:00.000Z");
    Input negative = inputOf(InputKind::look);
    negative.minutes = -1;
    Input zero = inputOf(InputKind::look);
    zero.minutes = 0;
    Input badTwice = answered(inputOf(InputKind::look), InputVerdict::doIt);
    badTwice.minutes = -1;
    Input holdsOnSignOff = inputOf(InputKind::signOff);
    holdsOnSignOff.holds = QUuid::createUuid();
    Input holdsOnHousekeeping = inputOf(InputKind::housekeeping);
    holdsOnHousekeeping.holds = QUuid::createUuid();
    const auto withOption = [](InputKind kind) {
        Input input = inputOf(kind);
        input.optionID = QUuid::createUuid();
        return input;
    };
    const Case cases[] = {
        {inputOf(InputKind::look), ""},
        {verdictOnly, together},
        {timeOnly, together},
        {answered(inputOf(InputKind::signOff), InputVerdict::wontDo), ""},
        {answered(inputOf(InputKind::look), InputVerdict::doIt), "'do_it' is not a verdict on a look input."},
        {answered(inputOf(InputKind::greenLight), InputVerdict::sentBack), ""},
        {answered(inputOf(InputKind::housekeeping), InputVerdict::answered),
         "'answered' is not a verdict on a housekeeping input."},
        {answered(inputOf(InputKind::investigate), InputVerdict::signedOff),
         "'signed_off' is not a verdict on a investigate input."},
        {zero, ""},
        {negative, "An input's minutes are not negative."},
        {badTwice, "'do_it' is not a verdict on a look input."},
        {holdsOnSignOff, "Only a housekeeping input holds a story."},
        {holdsOnHousekeeping, ""},
        {withOption(InputKind::look), "Only a direction or an answer picks an option."},
        {withOption(InputKind::direction), ""},
        {withOption(InputKind::answer), ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(refusal(c.input), c.expected) << rawValue(c.input.kind);
}

} // namespace
} // namespace quorl
