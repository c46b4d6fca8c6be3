#include "lifecycle_record_fixture.h"

#include "record/types/option.h"
#include "record/types/phase.h"

namespace quorl::testing {
namespace {

using Rows = std::vector<ConversationLifecycle::Row>;

class ConversationLifecycleTest : public LifecycleRecordTest {
protected:
    // A saved conversation that shares its id with a role conversation row.
    Conversation roleConversation(ConversationRole role, std::optional<AgentToolSubject> subject,
                                  std::optional<ConversationAboutKind> aboutKind, std::optional<QUuid> aboutID,
                                  std::optional<Date> closedAt = std::nullopt)
    {
        const RoleConversation row = addRoleConversation(role, aboutKind, aboutID, minutesAgo(90), closedAt);
        Conversation record = conversation(role, std::move(subject), daysAgo(3));
        record.id = row.id;
        return record;
    }
};

TEST_F(ConversationLifecycleTest, AdHocConversationWithoutSubjectHasOnlyItsOwnRows)
{
    const Conversation record = conversation(ConversationRole::adhoc, std::nullopt, minutesAgo(65));
    ConversationLifecycle expected;
    expected.conversation = {{"role", "ad hoc"}, {"started", "06:55"}};
    EXPECT_EQ(load(record), expected);
}

TEST_F(ConversationLifecycleTest, RefusesSubjectsTheRecordCannotHave)
{
    const QUuid missing = QUuid::createUuid();
    const std::string missingText = missing.toString(QUuid::WithoutBraces).toStdString();
    const std::pair<AgentToolSubject, std::string> cases[] = {
        {{"Story", missingText}, "This conversation is about a 'Story', which the record does not have."},
        {{"release", missingText}, "This conversation is about a 'release', which the record does not have."},
        {{"story", "abc"}, "This conversation's subject 'abc' is not a record id."},
        {{"release", "abc"}, "This conversation's subject 'abc' is not a record id."},
        {{"story", missingText}, "This conversation's story or item is not in the record."},
        {{"item", missingText}, "This conversation's story or item is not in the record."},
        {{"epic", missingText}, "This conversation's epic is not in the record."},
    };
    for (const auto &[subject, sentence] : cases)
        EXPECT_EQ(loadFailure(conversation(ConversationRole::developer, subject, now)), sentence) << subject.kind;
}

TEST_F(ConversationLifecycleTest, RoleRowsSayWhenTheConversationEndsOrHowLongItLives)
{
    const Epic epic = addEpic("Checkout flow");
    const Item story = addStory("Pay by card");
    const auto epicSubject = subjectOf("epic", epic.id);
    const auto storySubject = subjectOf("story", story.id);

    const Rows closedPlanner
        = load(roleConversation(ConversationRole::planner, storySubject, ConversationAboutKind::story, story.id,
                                minutesAgo(5)))
              .conversation;
    EXPECT_EQ(closedPlanner, (Rows{{"role", "planner"}, {"started", "06:30"}, {"finished", "07:55"}}));

    const Rows openPlanner = load(roleConversation(ConversationRole::planner, std::nullopt, std::nullopt,
                                                   std::nullopt))
                                 .conversation;
    EXPECT_EQ(openPlanner.back(),
              (ConversationLifecycle::Row{
                  "lives", "until its outcome is written up: the story written, or its epic's build started"}));

    const Rows coordinator = load(roleConversation(ConversationRole::coordinator, epicSubject,
                                                   ConversationAboutKind::epic, epic.id))
                                 .conversation;
    EXPECT_EQ(coordinator.back(),
              (ConversationLifecycle::Row{
                  "lives", "until the gate of Checkout flow is green and its report card is written"}));

    const Rows storyCoordinator = load(roleConversation(ConversationRole::coordinator, storySubject,
                                                        ConversationAboutKind::story, story.id))
                                      .conversation;
    EXPECT_EQ(storyCoordinator, (Rows{{"role", "coordinator"}, {"started", "06:30"}}));

    // Without a role conversation row the saved conversation's creation is the start.
    const Rows unrecorded = load(conversation(ConversationRole::patternChecker, storySubject, daysAgo(2))).conversation;
    EXPECT_EQ(unrecorded, (Rows{{"role", "pattern checker"}, {"started", "13 Jan 08:00"}}));
}

TEST_F(ConversationLifecycleTest, EpicFactsCountItsPhasesAndStoriesAndTellTheGreenLight)
{
    Epic epic = addEpic("Checkout flow");
    const Phase first = add(Phase(epic.id, 0, "Cart", "the cart works"));
    add(Phase(epic.id, 1, "Pay", "paying works"));
    for (const std::optional<Resolution> resolution : {std::optional(Resolution::story), std::optional(Resolution::planned),
                                                       std::optional(Resolution::wontDo)}) {
        Item item = addItem("Part", resolution);
        item.epicID = epic.id;
        item.phaseID = first.id;
        change(item);
    }
    const Conversation record = conversation(ConversationRole::developer, subjectOf("epic", epic.id), now);
    EXPECT_EQ(load(record).epic,
              (ConversationLifecycle::Epic{"Checkout flow", "Checkout flow · 2 phases · 1 story", "not yet"}));

    const Environment environment
        = addEnvironment(3, EnvironmentMode::worktree, "/home/ann/worktrees/3", "epic/checkout", "5173");
    epic.buildStartedAt = minutesAgo(30);
    epic.signedOffAt = minutesAgo(30);
    epic.environmentID = environment.id;
    change(epic);
    add(Event(daysAgo(5), EventKind::rePlan, EventSubjectKind::epic, epic.id, std::nullopt, std::nullopt,
              "Split the cart", "old plan"));
    const ConversationLifecycle facts = load(record);
    EXPECT_EQ(facts.epic->greenLight, "today · re-plan 10 Jan");
    EXPECT_EQ(facts.environment,
              (Rows{{"worktree", "~/worktrees/3"}, {"branch", "epic/checkout"}, {"environment", "env 3 · ports 5173"}}));
    EXPECT_TRUE(facts.item.empty());
    EXPECT_FALSE(facts.story);

    const Epic lone = addEpic("Search");
    add(Phase(lone.id, 0, "Index", "it finds"));
    EXPECT_EQ(load(conversation(ConversationRole::developer, subjectOf("epic", lone.id), now)).epic->plan,
              "Search · 1 phase · 0 stories");
}

TEST_F(ConversationLifecycleTest, ItemsShowTheirSourceAndCheckoutEnvironments)
{
    Item once = addItem("Crash on save", std::nullopt, ItemSourceKind::person, 1);
    const Item often = addItem("Timeouts", std::nullopt, ItemSourceKind::logs, 3);
    const Environment checkout = addEnvironment(0, EnvironmentMode::checkout, "/home/ann/shop", "main");
    once.environmentID = checkout.id;
    change(once);

    const ConversationLifecycle first = load(conversation(ConversationRole::planner, subjectOf("item", once.id), now));
    EXPECT_EQ(first.item, (Rows{{"source", "person"}}));
    EXPECT_EQ(first.environment, (Rows{{"checkout", "~/shop"}, {"branch", "main"}}));
    EXPECT_FALSE(first.review);
    EXPECT_EQ(load(conversation(ConversationRole::planner, subjectOf("item", often.id), now)).item,
              (Rows{{"source", "logs · 3 seen"}}));

    runTask(store->remove<Environment>(checkout.id));
    EXPECT_TRUE(load(conversation(ConversationRole::planner, subjectOf("item", once.id), now)).environment.empty());
}

TEST_F(ConversationLifecycleTest, ReviewIsTheFirstOpenLookOrDirectionOfTheStory)
{
    const Surface phone = addSurface("Phone");
    const QUuid developer = addRoleConversation(ConversationRole::developer, std::nullopt, std::nullopt, now).id;

    const Item cart = addStory("Cart");
    const Subtask button = addSubtask(cart.id, 0, "Checkout button", phone.id);
    addSubtask(cart.id, 1, "Totals");
    const Show earlier = addShow(cart.id, button.id, phone.id, developer, minutesAgo(50), ShowVerdict::redirect);
    const Show judged = addShow(cart.id, button.id, phone.id, developer, minutesAgo(40));
    const Input direction = addInput(InputKind::direction, judged.id, minutesAgo(39));
    addInput(InputKind::look, earlier.id, minutesAgo(30));

    const Item banner = addStory("Banner");
    const Subtask header = addSubtask(banner.id, 0, "Header");
    addSubtask(banner.id, 1, "Footer");
    const Show look = addShow(banner.id, header.id, phone.id, developer, minutesAgo(20));
    const Input lookInput = addInput(InputKind::look, look.id, minutesAgo(19));

    const Item hero = addStory("Hero");
    const Show whole = addShow(hero.id, std::nullopt, phone.id, developer, minutesAgo(10), std::nullopt,
                               "\n -\tThe banner fits\u2028It scrolls");
    addInput(InputKind::direction, whole.id, minutesAgo(9));
    const Item plain = addStory("Plain");
    const Show bare = addShow(plain.id, std::nullopt, phone.id, developer, minutesAgo(10));
    addInput(InputKind::look, bare.id, minutesAgo(9));

    const auto reviewOf = [&](const Item &story) {
        return load(conversation(ConversationRole::developer, subjectOf("story", story.id), now)).review;
    };
    const auto cartReview = reviewOf(cart);
    ASSERT_TRUE(cartReview);
    EXPECT_EQ(cartReview->inputID, direction.id);
    EXPECT_EQ(cartReview->kind, InputKind::direction);
    EXPECT_EQ(cartReview->title, "Prototype 2 · Phone · Checkout button");
    // The show names no address of its own, so the place is the surface's target.
    EXPECT_EQ(cartReview->place.surface, "Phone");
    EXPECT_EQ(cartReview->place.address, std::nullopt);
    EXPECT_EQ(cartReview->place.line(), "http://localhost:5173");

    const auto bannerReview = reviewOf(banner);
    ASSERT_TRUE(bannerReview);
    EXPECT_EQ(bannerReview->inputID, lookInput.id);
    EXPECT_EQ(bannerReview->title, "Subtask 1 of 2 is on Phone · Header");
    EXPECT_EQ(reviewOf(hero)->title, "Prototype 1 · Phone · The banner fits");
    EXPECT_EQ(reviewOf(plain)->title, "The story is on Phone · Plain");

    runTask(store->remove<Show>(bare.id));
    EXPECT_FALSE(reviewOf(plain));
}

TEST_F(ConversationLifecycleTest, QuestionsWaitingOnThePersonComeFirstWhenTheyHoldWorkUp)
{
    const Item item = addItem("Onboarding");
    const Conversation record
        = roleConversation(ConversationRole::planner, subjectOf("item", item.id), ConversationAboutKind::item, item.id);
    const Question early = addQuestion(record.id, "Email or phone?", minutesAgo(30));
    const Input earlyInput = addInput(InputKind::answer, early.id, minutesAgo(30));
    const Option email = add(Option(OptionAboutKind::question, early.id, 0, "Email", "", true));
    const Option phone = add(Option(OptionAboutKind::question, early.id, 1, "Phone", "", false));
    const Question answered = addQuestion(record.id, "Skip?", minutesAgo(25), true);
    addInput(InputKind::answer, answered.id, minutesAgo(25));
    const Question investigated = addQuestion(record.id, "Look again?", minutesAgo(22));
    addInput(InputKind::investigate, investigated.id, minutesAgo(21));
    const Question late = addQuestion(record.id, "Ship without it?", minutesAgo(20));
    const Input lateInput = addInput(InputKind::answer, late.id, minutesAgo(19), item.id);

    const std::vector<ConversationLifecycle::AskedQuestion> expected = {
        {lateInput.id, "Ship without it?", "Some context.", "I lean yes.", {}, true},
        {earlyInput.id, "Email or phone?", "Some context.", "I lean yes.", {{email.id, "Email"}, {phone.id, "Phone"}},
         false},
    };
    EXPECT_EQ(load(record).questions, expected);
}

TEST_F(ConversationLifecycleTest, PlannersSeeTheGreenLightWaitsOfTheirItemsEpics)
{
    const Item item = addItem("Checkout");
    addEpic("First plan", item.id);
    Epic second = addEpic("Second plan", item.id);
    const Input secondInput = addInput(InputKind::greenLight, second.id, minutesAgo(5));
    const auto subject = subjectOf("item", item.id);

    const std::vector<ConversationLifecycle::GreenLightWait> fresh = {{secondInput.id, "Second plan", false, std::nullopt}};
    EXPECT_EQ(load(conversation(ConversationRole::planner, subject, now)).greenLights, fresh);
    EXPECT_TRUE(load(conversation(ConversationRole::developer, subject, now)).greenLights.empty());

    second.buildStartedAt = daysAgo(1);
    second.signedOffAt = daysAgo(1);
    change(second);
    const std::vector<ConversationLifecycle::GreenLightWait> replan = {{secondInput.id, "Second plan", true, std::nullopt}};
    EXPECT_EQ(load(conversation(ConversationRole::planner, subject, now)).greenLights, replan);

    add(Event(minutesAgo(50), EventKind::rePlan, EventSubjectKind::epic, second.id, std::nullopt, std::nullopt,
              "Moved search first", "plan 1"));
    add(Event(minutesAgo(40), EventKind::rePlan, EventSubjectKind::epic, second.id, std::nullopt, std::nullopt,
              "Split checkout", "plan 2"));
    const auto coordinated = load(conversation(ConversationRole::coordinator, subjectOf("epic", second.id), now));
    ASSERT_EQ(coordinated.greenLights.size(), 1u);
    EXPECT_EQ(coordinated.greenLights[0].changes, "Split checkout");
}

TEST_F(ConversationLifecycleTest, AgentTimeAndTokensCountTheConversationsStretches)
{
    const Conversation busy = conversation(ConversationRole::developer, std::nullopt, minutesAgo(120));
    addStretch(busy.id, StretchKind::working, minutesAgo(100), minutesAgo(70), {1200, 800, 30'000, 0});
    addStretch(busy.id, StretchKind::working, minutesAgo(15), std::nullopt, {0, 500, 0, 0});
    addStretch(busy.id, StretchKind::waitingForInput, minutesAgo(70), minutesAgo(15));
    const Rows rows = load(busy).conversation;
    EXPECT_EQ(rows, (Rows{{"role", "developer"},
                          {"started", "06:00"},
                          {"agent time", "45m"},
                          {"tokens", "33k · 30k read from cache, 1k sent, 1k generated"}}));

    const Conversation idle = conversation(ConversationRole::developer, std::nullopt, minutesAgo(120));
    addStretch(idle.id, StretchKind::idle, minutesAgo(100), minutesAgo(10));
    EXPECT_EQ(load(idle).conversation, (Rows{{"role", "developer"}, {"started", "06:00"}}));
}

} // namespace
} // namespace quorl::testing
