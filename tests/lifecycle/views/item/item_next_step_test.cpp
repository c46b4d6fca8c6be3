#include "lifecycle/models/item_section_request.h"
#include "lifecycle/models/question_drafts.h"
#include "lifecycle/views/item/item_detail.h"
#include "lifecycle/views/item/item_next_step.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

QUuid stepID(int n)
{
    return QUuid(QStringLiteral("00000000-0000-0000-0000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

ItemDetail stepDetail(PlanningStage stage)
{
    ItemDetail detail{};
    detail.title = "Login page";
    detail.stage = stage;
    return detail;
}

ItemDetail::Asked stepQuestion(bool open)
{
    ItemDetail::Asked asked{};
    asked.id = QUuid::createUuid();
    if (open)
        asked.input = QUuid::createUuid();
    return asked;
}

PlanOutput stepOutput(PlanOutput::Kind kind, int n, const std::string &title, bool startable, bool proposal,
                      const std::string &state)
{
    return {stepID(n), kind, title, state, startable, proposal};
}

TEST(ItemNextStepTest, EveryRowOfTheDecisionTable)
{
    using T = NextStepTone;
    using Step = ItemNextStep;
    struct Case {
        const char *name;
        std::function<void(ItemDetail &)> shape;
        PlanningStage stage;
        Step step;
    };
    const auto epicOutcome = [](std::size_t stories) {
        return [stories](ItemDetail &d) {
            d.outcome = ItemDetail::Outcome{ItemShape::epic, "Search", std::vector<std::string>(stories, "s"), Date{},
                                            false};
        };
    };
    const auto failedStart = [](ItemDetail &d) {
        d.startFailure = PlannerStartFailure{stepID(7), "Not logged in · Please run /login"};
    };
    const Case cases[] = {
        {"a scan finding", [](ItemDetail &d) { d.scanned = true; }, PlanningStage::notStarted,
         {Step::Start{"Investigate"}, "Not started", "the planner reads the evidence first", std::nullopt, "", false,
          T::blue}},
        {"the person's item without words", [](ItemDetail &) {}, PlanningStage::notStarted,
         {Step::Start{"Start discussion"}, "Not started", "the planner asks what you have in mind", std::nullopt, "",
          false, T::blue}},
        {"the person's item with a description", [](ItemDetail &d) { d.description = " "; },
         PlanningStage::notStarted,
         {Step::Start{"Start discussion"}, "Not started", "sends your description to the planner", std::nullopt, "",
          false, T::blue}},
        {"one open question", [](ItemDetail &d) { d.asked = {stepQuestion(true), stepQuestion(false)}; },
         PlanningStage::discussion,
         {std::nullopt, "Answer the pending question", "the planner proposes the outcome once it is answered",
          ItemSection::questions, "Go to questions", false, T::amber}},
        {"two open questions outweigh a prototype",
         [](ItemDetail &d) {
             d.asked = {stepQuestion(true), stepQuestion(true)};
             d.prototypes = {{stepID(1), "the page", "Pixel", std::nullopt, stepID(2), false, false}};
         },
         PlanningStage::discussion,
         {std::nullopt, "Answer the 2 pending questions", "the planner proposes the outcome once they are answered",
          ItemSection::questions, "Go to questions", false, T::amber}},
        {"a prototype waits for direction",
         [](ItemDetail &d) { d.prototypes = {{stepID(1), "the page", "Pixel", std::nullopt, stepID(2), false, false}}; },
         PlanningStage::discussion,
         {std::nullopt, "Review the prototype", "the planner proposes the outcome once its direction is right",
          ItemSection::prototype, "Go to prototype", false, T::violet}},
        {"the planner works", [](ItemDetail &d) { d.working = true; }, PlanningStage::discussion,
         {std::nullopt, "The planner is working", "it proposes the outcome once the discussion is complete",
          std::nullopt, "", true, T::muted}},
        {"a planner that could not start", failedStart, PlanningStage::discussion,
         {Step::StartAgain{stepID(7)}, "The planner could not start", "Not logged in · Please run /login",
          std::nullopt, "", false, T::amber}},
        {"a planner that could not start outweighs a pending question",
         [&](ItemDetail &d) {
             failedStart(d);
             d.asked = {stepQuestion(true)};
         },
         PlanningStage::discussion,
         {Step::StartAgain{stepID(7)}, "The planner could not start", "Not logged in · Please run /login",
          std::nullopt, "", false, T::amber}},
        {"a planner opened to write it up that could not start", failedStart, PlanningStage::writeUp,
         {Step::StartAgain{stepID(7)}, "The planner could not start", "Not logged in · Please run /login",
          std::nullopt, "", false, T::amber}},
        {"a failed start waits for no sign-off", [&](ItemDetail &d) {
             failedStart(d);
             d.outcome = ItemDetail::Outcome{ItemShape::story, "Login", {}, Date{}, false};
         },
         PlanningStage::signOff,
         {std::nullopt, "Review the outcome and sign it off", "a story", ItemSection::outcome, "Go to outcome", false,
          T::amber}},
        {"a planner started again", [](ItemDetail &d) { d.plannerStarting = true; }, PlanningStage::discussion,
         {std::nullopt, "The planner is starting", "Quorl sent it its opening again", std::nullopt, "", true,
          T::muted}},
        {"a planner starting again outweighs its work and a pending question",
         [](ItemDetail &d) {
             d.plannerStarting = true;
             d.working = true;
             d.asked = {stepQuestion(true)};
         },
         PlanningStage::discussion,
         {std::nullopt, "The planner is starting", "Quorl sent it its opening again", std::nullopt, "", true,
          T::muted}},
        {"a start again waits for no sign-off", [](ItemDetail &d) {
             d.plannerStarting = true;
             d.outcome = ItemDetail::Outcome{ItemShape::story, "Login", {}, Date{}, false};
         },
         PlanningStage::signOff,
         {std::nullopt, "Review the outcome and sign it off", "a story", ItemSection::outcome, "Go to outcome", false,
          T::amber}},
        {"discussion at rest", [](ItemDetail &) {}, PlanningStage::discussion,
         {std::nullopt, "Discussion", "it proposes the outcome once the discussion is complete", std::nullopt, "",
          false, T::muted}},
        {"a story outcome",
         [](ItemDetail &d) { d.outcome = ItemDetail::Outcome{ItemShape::story, "Login", {}, Date{}, false}; },
         PlanningStage::signOff,
         {std::nullopt, "Review the outcome and sign it off", "a story", ItemSection::outcome, "Go to outcome", false,
          T::amber}},
        {"an epic of one story", epicOutcome(1), PlanningStage::signOff,
         {std::nullopt, "Review the outcome and sign it off", "an epic of 1 story", ItemSection::outcome,
          "Go to outcome", false, T::amber}},
        {"an epic of three stories", epicOutcome(3), PlanningStage::signOff,
         {std::nullopt, "Review the outcome and sign it off", "an epic of 3 stories", ItemSection::outcome,
          "Go to outcome", false, T::amber}},
        {"writing up, nothing written yet", [](ItemDetail &) {}, PlanningStage::writeUp,
         {std::nullopt, "The planner is writing it up", std::nullopt, std::nullopt, "", true, T::blue}},
        {"writing up, two written",
         [](ItemDetail &d) {
             d.written = {stepOutput(PlanOutput::Kind::story, 1, "Login", false, false, "draft"),
                          stepOutput(PlanOutput::Kind::story, 2, "Logout", false, false, "draft")};
         },
         PlanningStage::writeUp,
         {std::nullopt, "The planner is writing it up", "Login · Logout", std::nullopt, "", true, T::blue}},
        {"an epic wins over an earlier story, a proposal without a rest",
         [](ItemDetail &d) {
             d.written = {stepOutput(PlanOutput::Kind::story, 1, "Login", true, false, "draft"),
                          stepOutput(PlanOutput::Kind::epic, 2, "Accounts", false, true, "proposal")};
         },
         PlanningStage::written,
         {Step::OpenEpic{stepID(2)}, "‘Accounts’ is on Epics", std::nullopt, std::nullopt, "", false, T::green}},
        {"an epic under way shows its state",
         [](ItemDetail &d) { d.written = {stepOutput(PlanOutput::Kind::epic, 2, "Accounts", false, false, "build started")}; },
         PlanningStage::written,
         {Step::OpenEpic{stepID(2)}, "‘Accounts’ is on Epics", "build started", std::nullopt, "", false, T::green}},
        {"a startable story",
         [](ItemDetail &d) { d.written = {stepOutput(PlanOutput::Kind::story, 1, "Login", true, false, "draft")}; },
         PlanningStage::written,
         {Step::StartNow{stepID(1)}, "‘Login’ is on Stories", "or start it later from there", std::nullopt, "", false,
          T::green}},
        {"a story that cannot start",
         [](ItemDetail &d) { d.written = {stepOutput(PlanOutput::Kind::story, 1, "Login", false, false, "build")}; },
         PlanningStage::written,
         {std::nullopt, "‘Login’ is on Stories", "build", std::nullopt, "", false, T::green}},
        {"won't do", [](ItemDetail &d) { d.resolution = Resolution::wontDo; }, PlanningStage::written,
         {std::nullopt, "Won't do", std::nullopt, std::nullopt, "", false, T::green}},
        {"written up", [](ItemDetail &d) { d.resolution = Resolution::planned; }, PlanningStage::written,
         {std::nullopt, "Written up", std::nullopt, std::nullopt, "", false, T::green}},
    };
    for (const Case &c : cases) {
        ItemDetail detail = stepDetail(c.stage);
        c.shape(detail);
        const ItemNextStep step = ItemNextStep::of(detail);
        EXPECT_EQ(step, c.step) << c.name << ": " << step.lead << " / " << step.rest.value_or("none");
    }
}

TEST(ItemNextStepTest, TheBarsLinkGoesToTheStepsSection)
{
    ItemDetail detail = stepDetail(PlanningStage::discussion);
    detail.asked = {stepQuestion(true)};
    std::optional<ItemSection> went;
    const NextStepBar::Content content = ItemNextStep::of(detail).content([&](ItemSection s) { went = s; });
    EXPECT_EQ(content.lead, QStringLiteral("Answer the pending question"));
    EXPECT_EQ(content.tone, NextStepTone::amber);
    ASSERT_TRUE(content.goTo);
    EXPECT_EQ(content.goTo->title, QStringLiteral("Go to questions"));
    content.goTo->action();
    EXPECT_EQ(went, ItemSection::questions);
    EXPECT_FALSE(ItemNextStep::of(stepDetail(PlanningStage::writeUp)).content([](ItemSection) {}).goTo);
}

TEST(QuestionDraftsTest, WordsOfADraftedAnswer)
{
    const std::vector<InputDetail::Choice> options{{stepID(1), "Keep it", "", std::nullopt},
                                                   {stepID(2), " Drop it ", "", "its lean"},
                                                   {stepID(1), "Twin", "", std::nullopt}};
    using Draft = QuestionDrafts::Draft;
    struct Case {
        const char *name;
        std::optional<Draft> draft;
        std::vector<InputDetail::Choice> options;
        std::optional<std::string> words;
    };
    const Case cases[] = {
        {"no draft", std::nullopt, options, std::nullopt},
        {"an option alone", Draft{stepID(2), ""}, options, " Drop it "},
        {"an option and blank text", Draft{stepID(2), " \t\n\u2028 "}, options, " Drop it "},
        {"an option and words", Draft{stepID(1), "\n  because\n  it works \u00a0\n"}, options,
         "Keep it. because\n  it works"},
        {"text alone", Draft{std::nullopt, "  maybe later "}, options, "maybe later"},
        {"blank text alone", Draft{std::nullopt, " \r\n"}, options, std::nullopt},
        {"an unknown option", Draft{stepID(9), " only words "}, options, "only words"},
        {"no options offered", Draft{stepID(1), ""}, {}, std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(QuestionDrafts::words(c.draft, c.options), c.words) << c.name;
}

TEST(ItemDetailViewsTest, DerivedListsAndFlags)
{
    ItemDetail detail = stepDetail(PlanningStage::discussion);
    EXPECT_EQ(detail.filled(), (std::array<std::size_t, 7>{0, 0, 0, 0, 0, 0, 0}));
    ItemDetail::Asked open = stepQuestion(true);
    ItemDetail::Asked answered = stepQuestion(false);
    answered.answer = "Yes.";
    const ItemDetail::Asked neither = stepQuestion(false);
    detail.asked = {open, answered, neither};
    detail.prototypes = {{stepID(1), "a", "Pixel", std::nullopt, stepID(5), false, false},
                         {stepID(2), "b", std::nullopt, std::nullopt, std::nullopt, false, true}};
    detail.outcome = ItemDetail::Outcome{ItemShape::story, "Login", {}, Date{}, false};
    detail.findings = {"slow"};
    EXPECT_EQ(detail.openQuestions(), std::vector<ItemDetail::Asked>{open});
    EXPECT_EQ(detail.answered(), std::vector<ItemDetail::Asked>{answered});
    EXPECT_EQ(detail.waitingDirection().size(), 1u);
    EXPECT_EQ(detail.filled(), (std::array<std::size_t, 7>{1, 3, 1, 2, 1, 1, 0}));
    EXPECT_TRUE(detail.settingsFixed()) << "a proposed outcome fixes the settings before any resolution";
    EXPECT_FALSE(detail.answersChange()) << "no planner ever talked about it";
    detail.hasPlanner = true;
    EXPECT_TRUE(detail.answersChange());
    detail.signedOffAt = Date{};
    EXPECT_FALSE(detail.answersChange());
    detail.signedOffAt.reset();
    detail.resolution = Resolution::story;
    EXPECT_FALSE(detail.answersChange());
}

TEST(ItemSectionTest, RawValuesReadBackExactly)
{
    const std::vector<std::string_view> words{"settings", "description", "findings", "questions", "prototype", "outcome"};
    ASSERT_EQ(allItemSections().size(), words.size());
    for (std::size_t n = 0; n < words.size(); ++n) {
        EXPECT_EQ(rawValue(allItemSections()[n]), words[n]);
        EXPECT_EQ(itemSection(words[n]), allItemSections()[n]);
    }
    EXPECT_EQ(itemSection("Settings"), std::nullopt);
    EXPECT_EQ(itemSection(""), std::nullopt);
}

} // namespace
} // namespace quorl::testing
