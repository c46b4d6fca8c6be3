#include "lifecycle/engine/decision/input_detail.h"

#include "record_builders.h"
#include "record/types/option.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using Verdict = InputDetail::Verdict;

// A story on main with three subtasks shown on a web surface by a
// developer.
class InputDetailLoad : public RecordFixture {
protected:
    Item story = add(itemRecord("Sign-in screen", Resolution::story));
    Surface web = add(surfaceRecord("Web"));
    QUuid developer = add(conversationRecord(ConversationRole::developer)).id;
    std::vector<Subtask> subtasks{add(subtaskRecord(story.id, 0, "Form")), add(subtaskRecord(story.id, 1, "Errors")),
                                  add(subtaskRecord(story.id, 2, "Remember me"))};

    Show show(std::optional<QUuid> subtask, const QUuid &storyID = {})
    {
        Show record = showRecord(storyID.isNull() ? story.id : storyID, web.id, developer, "Try a wrong password.");
        record.subtaskID = subtask;
        record.shownAt = clock.now();
        return add(record);
    }
    Input input(InputKind kind, const QUuid &about)
    {
        Input record = inputRecord(kind, about);
        record.openedAt = clock.now();
        return add(record);
    }
    InputDetail load(const QUuid &id) { return runTask(InputDetail::load(id, store, clock.now())); }
    std::string loadFailure(const QUuid &id)
    {
        return failureOf([&] { load(id); });
    }
};

TEST_F(InputDetailLoad, RefusesWhatTheDecisionPageDoesNotShow)
{
    const Input answered = [&] {
        Input record = inputRecord(InputKind::look, show(subtasks[0].id).id);
        record.answeredAt = clock.now();
        record.verdict = InputVerdict::approved;
        return add(record);
    }();
    const Input deleted = input(InputKind::look, show(subtasks[0].id).id);
    remove<Input>(deleted.id);
    // These name no record at all: a refusal reads nothing of its subject.
    const Input investigate = input(InputKind::investigate, fixedID("51"));
    const Input signOff = input(InputKind::signOff, fixedID("52"));
    const Input housekeeping = input(InputKind::housekeeping, fixedID("53"));
    const Input noShow = input(InputKind::look, fixedID("54"));
    const Input noQuestion = input(InputKind::answer, fixedID("55"));
    const Input noEpic = input(InputKind::greenLight, fixedID("56"));
    struct Case {
        QUuid id;
        std::string sentence;
    };
    const std::vector<Case> cases{
        {fixedID("50"), "This input is no longer in the record."},
        {deleted.id, "This input is no longer in the record."},
        {answered.id, "This input is already answered."},
        {investigate.id, "An investigate input opens its item on Planning."},
        {signOff.id, "A sign off input opens its item on Planning."},
        {housekeeping.id, "A housekeeping input opens on Home."},
        {noShow.id, "The show behind this input is missing from the record."},
        {noQuestion.id, "The question behind this input is missing from the record."},
        {noEpic.id, "The epic behind this input is missing from the record."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(loadFailure(c.id), c.sentence);
}

TEST_F(InputDetailLoad, TheFirstFlagSkipsHousekeepingThatHoldsNoStory)
{
    // Older, and holding up a conversation, so it leads the needs-you list.
    Input housekeeping = inputRecord(InputKind::housekeeping, add(findingRecord("Old logs")).id);
    housekeeping.holdsUp = developer;
    housekeeping.openedAt = clock.now() - std::chrono::hours(5);
    add(housekeeping);
    const Input first = input(InputKind::look, show(subtasks[0].id).id);
    EXPECT_EQ(load(first.id).why, "First because it is the oldest waiting on Web.");
    clock.advance(std::chrono::minutes(1));
    const Input second = input(InputKind::look, show(subtasks[1].id).id);
    EXPECT_EQ(load(second.id).why, "Nothing is stopped on this.");
}

TEST_F(InputDetailLoad, PlacesTheShowInItsStory)
{
    Item prototype = add(itemRecord("Dark mode"));
    add(subtaskRecord(prototype.id, 0, "Toggle"));
    struct Case {
        Show show;
        std::string context;
        std::string title;
    };
    const std::vector<Case> cases{
        {show(subtasks[1].id), "Subtask 2 of 3 of Sign-in screen · on main", "Errors"},
        {show(std::nullopt), "The whole story · Sign-in screen · on main", "Sign-in screen"},
        {show(std::nullopt, prototype.id), "A prototype for Dark mode · judged for direction only", "Dark mode"},
    };
    for (const Case &c : cases) {
        const InputDetail detail = load(input(InputKind::look, c.show.id).id);
        EXPECT_EQ(detail.context, c.context);
        EXPECT_EQ(detail.title, c.title);
    }
    EXPECT_TRUE(load(input(InputKind::look, cases[2].show.id).id).trail.empty());
}

TEST_F(InputDetailLoad, WalksTheTrailOfSignedOffSubtasks)
{
    const auto signedOff = [&](const Subtask &subtask, ShowVerdict verdict) {
        Show earlier = show(subtask.id);
        earlier.verdict = verdict;
        earlier.verdictAt = clock.now();
        runTask(store->update(earlier));
    };
    signedOff(subtasks[0], ShowVerdict::approved);
    signedOff(subtasks[1], ShowVerdict::directionRight);
    signedOff(subtasks[2], ShowVerdict::sentBack);
    const InputDetail whole = load(input(InputKind::look, show(std::nullopt).id).id);
    EXPECT_EQ(whole.trail, (std::vector<InputDetail::Step>{{"Form", "approved today on Web", false},
                                                            {"Errors", "direction's right today on Web", false},
                                                            {"The whole story", "now", true}}));
    const InputDetail second = load(input(InputKind::look, show(subtasks[1].id).id).id);
    EXPECT_EQ(second.trail, (std::vector<InputDetail::Step>{{"Form", "approved today on Web", false},
                                                             {"Errors", "now", true}}));
}

TEST_F(InputDetailLoad, SaysWhatFollowsTheVerdict)
{
    struct Case {
        InputKind kind;
        std::optional<QUuid> subtask;
        std::string after;
    };
    const std::vector<Case> cases{
        {InputKind::look, subtasks[1].id, "Then the developer goes on to the next subtask."},
        {InputKind::look, subtasks[2].id,
         "Then the developer builds the rest; review and the story gate follow without you."},
        {InputKind::look, std::nullopt, "Then review and the story gate follow."},
        {InputKind::direction, subtasks[0].id, "Your direction goes to the developer."},
    };
    for (const Case &c : cases) {
        const Show shown = show(c.subtask);
        const InputDetail detail = load(input(c.kind, shown.id).id);
        EXPECT_EQ(detail.after, c.after);
        // Each is its surface's last show, so nothing waits behind it.
        Show judged = shown;
        judged.verdict = ShowVerdict::sentBack;
        judged.verdictAt = clock.now();
        runTask(store->update(judged));
    }
}

TEST_F(InputDetailLoad, ListsWhatWaitsBehindTheShowInOrder)
{
    const Show first = show(subtasks[0].id);
    show(subtasks[1].id);
    Input held = inputRecord(InputKind::look, first.id);
    held.holdsUp = developer;
    held = add(held);
    const InputDetail detail = load(held.id);
    EXPECT_EQ(detail.after, "Then the developer goes on to the next subtask. Waiting behind it: the developer, stopped "
                            "for your verdict; Errors, next on Web.");
    EXPECT_TRUE(detail.holding);
    EXPECT_EQ(detail.whySymbol, "hand.raised");
}

TEST_F(InputDetailLoad, OffersTheShowsVerdictsAndOptions)
{
    const QUuid planner = add(conversationRecord(ConversationRole::planner)).id;
    Show withOptions = showRecord(story.id, web.id, planner, "Pick one.");
    withOptions.shownAt = clock.now();
    withOptions = add(withOptions);
    const QUuid calm = add(Option(OptionAboutKind::show, withOptions.id, 0, "Calm", "Muted colours", true)).id;
    const QUuid loud = add(Option(OptionAboutKind::show, withOptions.id, 1, "Loud", "Bright colours", false)).id;
    const InputDetail direction = load(input(InputKind::direction, withOptions.id).id);
    EXPECT_EQ(direction.options, (std::vector<InputDetail::Choice>{{calm, "Calm", "Muted colours", "the planner's lean"},
                                                                   {loud, "Loud", "Bright colours", std::nullopt}}));
    EXPECT_EQ(direction.verdicts,
              (std::vector<Verdict>{{"Calm", InputVerdict::directionRight, false, false, Verdict::Style::plain, {}, calm},
                                    {"Loud", InputVerdict::directionRight, false, false, Verdict::Style::plain, {}, loud},
                                    {"Redirect…", InputVerdict::redirect, true, false, Verdict::Style::plain, {}, {}}}));
    EXPECT_EQ(direction.optionsHeading, "Your direction");
    EXPECT_EQ(direction.checksHeading, "What to judge");
    EXPECT_EQ(direction.byline, "Shown by the planner on Sign-in screen");
    EXPECT_EQ(direction.commit, "0123456");

    const InputDetail plain = load(input(InputKind::direction, show(subtasks[0].id).id).id);
    EXPECT_EQ(plain.verdicts, (std::vector<Verdict>{
                                  {"Direction's right", InputVerdict::directionRight, false, false, Verdict::Style::good, {}, {}},
                                  {"Redirect…", InputVerdict::redirect, true, false, Verdict::Style::plain, {}, {}}}));
    EXPECT_EQ(plain.optionsHeading, std::nullopt);

    const InputDetail look = load(input(InputKind::look, withOptions.id).id);
    EXPECT_EQ(look.verdicts, (std::vector<Verdict>{
                                 {"Approve", InputVerdict::approved, false, false, Verdict::Style::good, {}, {}},
                                 {"Send back…", InputVerdict::sentBack, true, false, Verdict::Style::plain, {}, {}}}));
    EXPECT_EQ(look.checksHeading, "What to check");
    EXPECT_EQ(look.checksText, "Pick one.");
    EXPECT_EQ(look.kicker, "Look · on Web · shown just now");
    EXPECT_EQ(look.kickerSymbol, "display");
}

TEST_F(InputDetailLoad, BuildsTheQuestionPage)
{
    RoleConversation coordinator = conversationRecord(ConversationRole::coordinator);
    coordinator.aboutKind = ConversationAboutKind::item;
    coordinator.aboutID = story.id;
    const QUuid asker = add(coordinator).id;
    Question asked = questionRecord(asker, "Which provider?");
    asked.context = "Two are set up.";
    asked.askedAt = clock.now();
    asked = add(asked);
    const QUuid google = add(Option(OptionAboutKind::question, asked.id, 0, "Google", "", true)).id;
    Input waiting = inputRecord(InputKind::answer, asked.id);
    waiting.minutes = 5;
    waiting.holdsUp = asker;
    const InputDetail detail = load(add(waiting).id);
    EXPECT_EQ(detail.kicker, "Answer · asked just now · ~5 min");
    EXPECT_EQ(detail.quote, "\u201CWhich provider?\u201D");
    EXPECT_EQ(detail.context, "The coordinator on Sign-in screen · on main");
    EXPECT_EQ(detail.optionsHeading, "The context, in short");
    EXPECT_EQ(detail.optionsIntro, "Two are set up.");
    EXPECT_EQ(detail.options, (std::vector<InputDetail::Choice>{{google, "Google", "", "recommended"}}));
    EXPECT_EQ(detail.verdicts,
              (std::vector<Verdict>{{"Google", InputVerdict::answered, false, false, Verdict::Style::plain, {}, google},
                                    {"Answer in words…", InputVerdict::answered, true, false, Verdict::Style::plain, {}, {}}}));
    EXPECT_EQ(detail.after, "Quorl delivers your answer to the coordinator's conversation. Waiting behind it: the "
                            "coordinator, stopped for your answer.");

    // Without its asker, context or options.
    const QUuid goneAsker = add(conversationRecord()).id;
    remove<RoleConversation>(goneAsker);
    Question lone = questionRecord(goneAsker, "Ship it?");
    lone.askedAt = clock.now();
    const InputDetail bare = load(input(InputKind::answer, add(lone).id).id);
    EXPECT_EQ(bare.context, "The agent");
    EXPECT_EQ(bare.after, "Quorl delivers your answer to the agent's conversation.");
    EXPECT_EQ(bare.optionsHeading, std::nullopt);
    ASSERT_EQ(bare.verdicts.size(), 1u);
    EXPECT_EQ(bare.verdicts[0].title, "Answer in words…");
}

TEST_F(InputDetailLoad, BuildsThePlanSignOff)
{
    Epic checkout = epicRecord("Checkout");
    checkout.queueOrder = 1;
    checkout.signedOffAt = clock.now();
    checkout.buildStartedAt = clock.now();
    add(checkout);
    Epic epic = epicRecord("Payments");
    epic.paragraph = "Cards first.";
    epic.leavesOut = "refunds";
    epic = add(epic);
    const QUuid phase = add(phaseRecord(epic.id, 0, "Cards")).id;
    Item planned = itemRecord("Card form", Resolution::story);
    planned.epicID = epic.id;
    planned.phaseID = phase;
    planned = add(planned);
    add(subtaskRecord(planned.id, 0, "Fields"));
    Subtask prototype = subtaskRecord(planned.id, 1, "Look");
    prototype.prototype = true;
    add(prototype);
    Item notStory = itemRecord("Idea");
    notStory.epicID = epic.id;
    add(notStory);
    Input signOff = inputRecord(InputKind::greenLight, epic.id);
    signOff.openedAt = clock.now() - std::chrono::hours(2);
    signOff.minutes = 10;
    const InputDetail detail = load(add(signOff).id);
    EXPECT_EQ(detail.kicker, "Sign off · proposed 2h ago · ~10 min");
    EXPECT_EQ(detail.title, "Payments");
    EXPECT_EQ(detail.context, "Written by the planner");
    EXPECT_EQ(detail.why, "Queued after Checkout.");
    EXPECT_EQ(detail.paragraph, "Cards first. It leaves out refunds");
    ASSERT_EQ(detail.glance.size(), 5u);
    EXPECT_EQ(detail.glance[0], (InputDetail::Glance{"1", "phase"}));
    EXPECT_EQ(detail.glance[1], (InputDetail::Glance{"1", "story"}));
    EXPECT_EQ(detail.glance[2], (InputDetail::Glance{"2", "sign-offs for you: 2 subtasks, 1 a prototype"}));
    EXPECT_EQ(detail.glance[3].label, "of phase gates");
    EXPECT_EQ(detail.verdicts[0], (Verdict{"Read the plan", std::nullopt, false, false, Verdict::Style::primary,
                                           WorkspaceSection::epics, {}}));
    EXPECT_EQ(detail.verdicts[1].verdict, InputVerdict::greenLight);
    EXPECT_EQ(detail.verdicts[2].title, "Send back…");
    EXPECT_EQ(detail.epic, epic.id);
    EXPECT_FALSE(detail.holding);

    epic.signedOffAt = clock.now();
    epic.buildStartedAt = clock.now();
    runTask(store->update(epic));
    const InputDetail replan = load(signOff.id);
    EXPECT_EQ(replan.why, "A re-plan: the epic keeps its place in the queue.");
    EXPECT_EQ(replan.context, "Written by the planner · a re-plan");
    EXPECT_EQ(replan.kicker.rfind("Sign off · re-planned ", 0), 0u);
}

TEST_F(InputDetailLoad, BuildsTheSetUpHold)
{
    Finding tests = findingRecord("Tests missing");
    tests.kind = FindingKind::setup;
    tests.why = "readme missing ·  · tests";
    tests.part = SetupPart::tests;
    tests = add(tests);
    Input hold = inputRecord(InputKind::housekeeping, tests.id);
    hold.holds = story.id;
    hold.openedAt = clock.now() - std::chrono::hours(3);
    const InputDetail detail = load(add(hold).id);
    EXPECT_EQ(detail.kicker, "Set up · tests and gates · held 3h");
    EXPECT_EQ(detail.kickerSymbol, "checkmark.shield");
    EXPECT_EQ(detail.title, "Pick-up held until tests and gates are set");
    EXPECT_EQ(detail.context, "Next · Sign-in screen · main");
    EXPECT_EQ(detail.checksHeading, "Missing");
    EXPECT_EQ(detail.checks, (std::vector<std::string>{"Readme missing", "Tests"}));
    EXPECT_EQ(detail.why, "First because it holds the first story in the queue.");
    EXPECT_TRUE(detail.verdicts.empty());
    EXPECT_EQ(detail.after, "Then the queue picks it up.");
    EXPECT_EQ(detail.setUp, SetupPart::tests);

    const QUuid loose = add(findingRecord("Lint rules")).id;
    Input other = inputRecord(InputKind::housekeeping, loose);
    other.holds = story.id;
    other.openedAt = clock.now();
    const InputDetail partless = load(add(other).id);
    EXPECT_EQ(partless.title, "Pick-up held until Lint rules are set");
    EXPECT_EQ(partless.kickerSymbol, "person.badge.gearshape");
    EXPECT_EQ(partless.setUp, std::nullopt);
    EXPECT_EQ(partless.why, "Holding up the first story in the queue.");

    const QUuid goneStory = add(itemRecord("Gone", Resolution::story)).id;
    remove<Item>(goneStory);
    Input orphan = inputRecord(InputKind::housekeeping, loose);
    orphan.holds = goneStory;
    EXPECT_EQ(loadFailure(add(orphan).id), "The story this input holds is missing from the record.");
}

} // namespace
} // namespace quorl::testing
