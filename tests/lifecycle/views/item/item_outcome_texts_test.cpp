#include "lifecycle/views/item/item_outcome_texts.h"

#include <QDateTime>

#include <functional>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

Date outcomeTextsDay(int month, int day, int hour)
{
    const QDateTime at(QDate(2026, month, day), QTime(hour, 30), QTimeZone("Europe/London"));
    return Date(std::chrono::milliseconds(at.toMSecsSinceEpoch()));
}

ItemDetail::Outcome outcomeTextsProposal(ItemShape shape, std::vector<std::string> stories)
{
    return {shape, "Export to CSV", std::move(stories), outcomeTextsDay(3, 3, 23), false};
}

TEST(ItemOutcomeTextsTest, TheOutcomeCardsWords)
{
    EXPECT_EQ(ItemOutcomeTexts::title(outcomeTextsProposal(ItemShape::story, {})),
              "A story \u00b7 \u2018Export to CSV\u2019");
    EXPECT_EQ(ItemOutcomeTexts::title(outcomeTextsProposal(ItemShape::epic, {})),
              "An epic \u00b7 \u2018Export to CSV\u2019");
    EXPECT_EQ(ItemOutcomeTexts::storyCount(0), "0 stories");
    EXPECT_EQ(ItemOutcomeTexts::storyCount(1), "1 story");
    EXPECT_EQ(ItemOutcomeTexts::storyCount(3), "3 stories");
}

TEST(ItemOutcomeTextsTest, TheFooterFollowsTheStage)
{
    const QTimeZone london("Europe/London");
    struct Case {
        const char *name;
        PlanningStage stage;
        std::optional<Date> signedOff;
        std::string footer;
    };
    const std::vector<Case> cases{
        {"at sign-off, in the person's day", PlanningStage::signOff, std::nullopt,
         "Proposed 3 Mar \u00b7 awaiting your sign-off"},
        {"signed off", PlanningStage::writeUp, outcomeTextsDay(3, 4, 9), "Signed off 4 Mar \u00b7 writing up"},
        {"signed off with the day missing", PlanningStage::writeUp, std::nullopt, "Signed off  \u00b7 writing up"},
        {"written", PlanningStage::written, outcomeTextsDay(3, 4, 9), "Signed off \u00b7 written up"},
    };
    for (const Case &c : cases) {
        ItemDetail detail{};
        detail.outcome = outcomeTextsProposal(ItemShape::story, {});
        detail.stage = c.stage;
        detail.signedOffAt = c.signedOff;
        EXPECT_EQ(ItemOutcomeTexts::footer(detail, london), c.footer) << c.name;
    }
    // Late on 3 March in London is already 4 March further east.
    ItemDetail late{};
    late.outcome = outcomeTextsProposal(ItemShape::story, {});
    late.stage = PlanningStage::signOff;
    EXPECT_EQ(ItemOutcomeTexts::footer(late, QTimeZone("Asia/Tokyo")), "Proposed 4 Mar \u00b7 awaiting your sign-off");
}

TEST(ItemOutcomeTextsTest, WhatTheSectionSaysWithoutAnOutcome)
{
    ItemDetail detail{};
    EXPECT_EQ(ItemOutcomeTexts::becomesText(detail), std::nullopt);
    detail.becomes = ItemShape::epic;
    EXPECT_EQ(ItemOutcomeTexts::becomesText(detail),
              "You set it to become an epic. The planner proposes the outcome once the discussion is complete.");
    detail.becomes = ItemShape::story;
    EXPECT_EQ(ItemOutcomeTexts::becomesText(detail),
              "You set it to become a story. The planner proposes the outcome once the discussion is complete.");
}

TEST(ItemOutcomeTextsTest, WhichAnsweredRowsOfferChange)
{
    struct Case {
        const char *name;
        std::function<void(ItemDetail &)> shape;
        bool byPerson;
        bool offers;
    };
    const std::vector<Case> cases{
        {"the person's answer while it may change", [](ItemDetail &) {}, true, true},
        {"an answer the planner recorded", [](ItemDetail &) {}, false, false},
        {"after the sign-off", [](ItemDetail &d) { d.signedOffAt = outcomeTextsDay(3, 4, 9); }, true, false},
        {"once resolved", [](ItemDetail &d) { d.resolution = Resolution::wontDo; }, true, false},
        {"with no planner", [](ItemDetail &d) { d.hasPlanner = false; }, true, false},
    };
    for (const Case &c : cases) {
        ItemDetail detail{};
        detail.hasPlanner = true;
        c.shape(detail);
        ItemDetail::Asked asked{};
        asked.answer = "Yes.";
        asked.byPerson = c.byPerson;
        EXPECT_EQ(ItemOutcomeTexts::offersChange(detail, asked), c.offers) << c.name;
    }
}

} // namespace
} // namespace quorl::testing
