#include "record/types/needs_you.h"

#include "record_testing.h"

#include <gtest/gtest.h>

namespace quorl {
namespace {

using namespace quorl::testing;

// Inputs are told apart by their answer text, which an open input may
// carry as a draft.
Input opened(std::string name, std::string_view when, std::optional<QUuid> surface = {})
{
    return Input(InputKind::look, QUuid::createUuid(), surface, std::nullopt, at(when), Party::quorl(), std::nullopt,
                 std::nullopt, std::nullopt, std::move(name), std::nullopt, std::nullopt);
}

Input holding(Input input)
{
    input.holdsUp = QUuid::createUuid();
    return input;
}

std::vector<std::string> names(const std::vector<Input> &inputs)
{
    std::vector<std::string> list;
    for (const Input &input : inputs)
        list.push_back(*input.answer);
    return list;
}

TEST(NeedsYou, EitherReferenceHoldsSomethingUp)
{
    Input holdsOnly = opened("h", "2026-03-04T10:00:00.000Z");
    holdsOnly.holds = QUuid::createUuid();
    EXPECT_TRUE(NeedsYou::holdsSomethingUp(holdsOnly));
    EXPECT_TRUE(NeedsYou::holdsSomethingUp(holding(opened("u", "2026-03-04T10:00:00.000Z"))));
    EXPECT_FALSE(NeedsYou::holdsSomethingUp(opened("n", "2026-03-04T10:00:00.000Z")));
}

TEST(NeedsYou, OrdersOpenInputsByHoldingThenSurfaceThenTime)
{
    const QUuid s = QUuid::createUuid();
    const QUuid t = QUuid::createUuid();
    Input answered = opened("answered", "2026-03-04T08:00:00.000Z");
    answered.answeredAt = at("2026-03-04T08:30:00.000Z");
    answered.verdict = InputVerdict::approved;
    Input deleted = holding(opened("deleted", "2026-03-04T08:00:00.000Z"));
    deleted.deletedAt = at("2026-03-04T08:30:00.000Z");
    struct Case {
        const char *name;
        std::vector<Input> inputs;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"empty", {}, {}},
        {"only closed ones", {answered, deleted}, {}},
        {"holding first, whenever opened",
         {opened("early", "2026-03-04T09:00:00.000Z"), holding(opened("late", "2026-03-04T10:30:00.000Z"))},
         {"late", "early"}},
        {"one surface together at its earliest place",
         {opened("C", "2026-03-04T10:10:00.000Z", s), opened("B", "2026-03-04T10:05:00.000Z"),
          opened("A", "2026-03-04T10:00:00.000Z", s)},
         {"A", "C", "B"}},
        {"inputs without a surface stay apart",
         {opened("second", "2026-03-04T10:05:00.000Z"), opened("first", "2026-03-04T10:00:00.000Z"),
          opened("t", "2026-03-04T10:02:00.000Z", t)},
         {"first", "t", "second"}},
        {"one instant keeps the given order",
         {opened("x", "2026-03-04T10:00:00.000Z"), opened("y", "2026-03-04T10:00:00.000Z")},
         {"x", "y"}},
        {"no grouping across the parts",
         {opened("plain", "2026-03-04T09:00:00.000Z", s), answered,
          holding(opened("held", "2026-03-04T10:00:00.000Z", s)), opened("other", "2026-03-04T09:30:00.000Z", s),
          deleted},
         {"held", "plain", "other"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(names(NeedsYou::order(c.inputs)), c.expected) << c.name;
}

} // namespace
} // namespace quorl
