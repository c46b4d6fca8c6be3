#include "conversations/lifecycle_record_fixture.h"
#include "lifecycle/views/item/item_detail.h"
#include "record/project_store.h"
#include "record/types/item_finding.h"
#include "record/types/option.h"
#include "record/types/outcome_story.h"
#include "record/types/prototype.h"
#include "support/failure_of.h"

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;

class ItemDetailTest : public LifecycleRecordTest {
protected:
    ItemDetail load(const QUuid &id) { return runTask(ItemDetail::load(id, store, now, london)); }

    Item openItem(const std::string &title = "Login page")
    {
        return add(Item(title, "Let people sign in.", ItemPriority::high, 0, ItemSourceKind::person, 1, std::nullopt,
                        std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                        std::nullopt, std::nullopt, std::nullopt, false, PrototypeWish::required));
    }
    RoleConversation planner(const Item &item)
    {
        return addRoleConversation(ConversationRole::planner, ConversationAboutKind::item, item.id, minutesAgo(60));
    }
    Item storyOf(const Item &plan, const std::string &title, Resolution resolution = Resolution::story)
    {
        Item story = addItem(title, resolution);
        story.planItemID = plan.id;
        return change(std::move(story));
    }
};

TEST_F(ItemDetailTest, AnItemThatIsGoneFailsTheLoad)
{
    EXPECT_EQ(failureOf([&] { load(QUuid::createUuid()); }), "This item is no longer in the record.");
    const Item item = openItem();
    runTask(store->remove<Item>(item.id));
    EXPECT_EQ(failureOf([&] { load(item.id); }), "This item is no longer in the record.");
}

TEST_F(ItemDetailTest, TheSeenTextSaysTodayOnlyForToday)
{
    struct Case {
        const char *name;
        std::optional<Date> first;
        std::optional<Date> last;
        std::optional<std::string> seen;
    };
    const Case cases[] = {
        {"never seen", std::nullopt, std::nullopt, std::nullopt},
        {"last seen today", daysAgo(12), now - 2h, "Seen 3 Jan → today 06:00"},
        {"last seen yesterday", daysAgo(12), daysAgo(1) + 5min, "Seen 3 Jan → 14 Jan 08:05"},
    };
    for (const Case &c : cases) {
        Item item = openItem();
        item.sourceKind = ItemSourceKind::errors;
        item.firstSeenAt = c.first;
        item.lastSeenAt = c.last;
        item = change(std::move(item));
        const ItemDetail detail = load(item.id);
        EXPECT_EQ(detail.seen, c.seen) << c.name;
        EXPECT_TRUE(detail.scanned);
    }
}

TEST_F(ItemDetailTest, OneShowPerSurfaceThenThePrototypeRecordsOnOtherSurfaces)
{
    const Item item = openItem();
    const RoleConversation talk = planner(item);
    const Surface phone = addSurface("Pixel");
    const Surface web = addSurface("Chrome");
    const Surface gone = addSurface("Old tablet");
    const Surface spare = addSurface("Spare");
    addShow(item.id, std::nullopt, phone.id, talk.id, minutesAgo(50), std::nullopt, "the old page");
    const Show webShow = addShow(item.id, std::nullopt, web.id, talk.id, minutesAgo(40),
                                 ShowVerdict::directionRight, "\nthe whole flow\n");
    const Show phoneShow = addShow(item.id, std::nullopt, phone.id, talk.id, minutesAgo(30), std::nullopt,
                                   "\n\n  the new sign-in form \nand more");
    addShow(item.id, std::nullopt, gone.id, talk.id, minutesAgo(20));
    runTask(store->remove<Surface>(gone.id));
    const Input direction = addInput(InputKind::direction, phoneShow.id, minutesAgo(25));
    add(Prototype(item.id, PrototypeMode::scratch, "/tmp/on-phone", phone.id, std::string("covered"), std::nullopt));
    add(Prototype(item.id, PrototypeMode::scratch, "/tmp/on-gone", gone.id, std::string("gone too"), std::nullopt));
    // Records made at one instant would fall to the order of their ids.
    clock.advance(1s);
    add(Prototype(item.id, PrototypeMode::worktree, "/work/envs/env-2/", std::nullopt, std::nullopt, std::nullopt));
    clock.advance(1s);
    add(Prototype(item.id, PrototypeMode::scratch, "/tmp/spare", spare.id, std::string("on a spare"), std::nullopt));

    const ItemDetail detail = load(item.id);
    ASSERT_EQ(detail.prototypes.size(), 4u);
    const ItemDetail::Prototype &first = detail.prototypes[0];
    EXPECT_EQ(first.id, webShow.id) << "surfaces in the order of their latest shows";
    EXPECT_EQ(first.what, "the whole flow");
    EXPECT_TRUE(first.approved);
    EXPECT_FALSE(first.direction);
    ASSERT_TRUE(first.place);
    EXPECT_EQ(first.place->surface, "Chrome");
    const ItemDetail::Prototype &second = detail.prototypes[1];
    EXPECT_EQ(second.id, phoneShow.id) << "the later show of the two on the phone";
    EXPECT_EQ(second.what, "  the new sign-in form ");
    EXPECT_EQ(second.surface, "Pixel");
    EXPECT_EQ(second.direction, direction.id);
    EXPECT_EQ(detail.prototypes[2].what, "env-2") << "no settled text: the path's last part";
    EXPECT_TRUE(detail.prototypes[2].proofOfConcept);
    EXPECT_FALSE(detail.prototypes[2].surface);
    EXPECT_EQ(detail.prototypes[3].what, "on a spare");
    EXPECT_EQ(detail.waitingDirection().size(), 1u);
}

TEST_F(ItemDetailTest, QuestionsCarryTheirOptionsWithTheLeanTagged)
{
    const Item item = openItem();
    const RoleConversation talk = planner(item);
    const Question open = addQuestion(talk.id, "Email or phone?", minutesAgo(30));
    const Input waiting = addInput(InputKind::answer, open.id, minutesAgo(30), item.id);
    add(Option(OptionAboutKind::question, open.id, 1, "Phone", "A code by text.", true));
    add(Option(OptionAboutKind::question, open.id, 0, "Email", "A link by mail.", false));
    const Question done = addQuestion(talk.id, "Remember me?", minutesAgo(40), true);
    add(ItemFinding(item.id, talk.id, "Most sign-ins fail on phones."));

    const ItemDetail detail = load(item.id);
    ASSERT_EQ(detail.asked.size(), 2u);
    EXPECT_EQ(detail.asked[0].id, done.id) << "in the order they were asked";
    EXPECT_TRUE(detail.asked[0].byPerson);
    EXPECT_FALSE(detail.asked[0].input);
    const ItemDetail::Asked &asked = detail.asked[1];
    EXPECT_EQ(asked.input, waiting.id);
    EXPECT_TRUE(asked.holding);
    EXPECT_EQ(asked.stance, "I lean yes.");
    ASSERT_EQ(asked.options.size(), 2u);
    EXPECT_EQ(asked.options[0].title, "Email");
    EXPECT_EQ(asked.options[0].tag, std::nullopt);
    EXPECT_EQ(asked.options[1].title, "Phone");
    EXPECT_EQ(asked.options[1].tag, "its lean");
    EXPECT_EQ(detail.openQuestions().size(), 1u);
    EXPECT_EQ(detail.answered().size(), 1u);
    EXPECT_EQ(detail.findings, std::vector<std::string>{"Most sign-ins fail on phones."});
    EXPECT_TRUE(detail.hasPlanner);
    EXPECT_EQ(detail.stage, PlanningStage::discussion);
    EXPECT_EQ(detail.segments.front().label, "Discussion · 1 question");
    EXPECT_TRUE(detail.answersChange());
}

TEST_F(ItemDetailTest, TheOutcomeAndWhatThePlanWrote)
{
    Item item = openItem();
    item.becomes = ItemShape::epic;
    item.outcome = ItemShape::epic;
    item.outcomeName = "Accounts";
    item.outcomeProposedAt = minutesAgo(10);
    item.signedOffAt = minutesAgo(5);
    item = change(std::move(item));
    add(OutcomeStory(item.id, 1, "Sign out"));
    add(OutcomeStory(item.id, 0, "Sign in"));
    Item startable = storyOf(item, "Sign in");
    Item working = storyOf(item, "Sign out");
    working.developerConversationID =
        addRoleConversation(ConversationRole::developer, ConversationAboutKind::story, working.id, minutesAgo(3)).id;
    change(std::move(working));
    storyOf(item, "Passkeys", Resolution::wontDo);
    const Epic proposal = addEpic("Accounts", item.id);
    Epic building = addEpic("Profiles", item.id);
    building.signedOffAt = minutesAgo(2);
    building.buildStartedAt = minutesAgo(1);
    change(std::move(building));
    Item inEpic = storyOf(item, "Avatar");
    inEpic.epicID = proposal.id;
    change(std::move(inEpic));

    const ItemDetail detail = load(item.id);
    ASSERT_TRUE(detail.outcome);
    EXPECT_EQ(detail.outcome->name, "Accounts");
    EXPECT_EQ(detail.outcome->stories, (std::vector<std::string>{"Sign in", "Sign out"}));
    EXPECT_EQ(detail.outcome->proposedAt, minutesAgo(10));
    EXPECT_TRUE(detail.outcome->setByPerson);
    EXPECT_EQ(detail.stage, PlanningStage::writeUp);
    EXPECT_TRUE(detail.settingsFixed());
    EXPECT_FALSE(detail.answersChange());
    std::vector<std::tuple<std::string, std::string, bool, bool>> written;
    for (const PlanOutput &output : detail.written)
        written.emplace_back(output.title, output.state, output.startable, output.proposal);
    EXPECT_EQ(written, (std::vector<std::tuple<std::string, std::string, bool, bool>>{
                           {"Sign in", "draft", true, false},
                           {"Sign out", "draft", false, false},
                           {"Passkeys", "won't do", false, false},
                           {"Accounts", "proposal", false, true},
                           {"Profiles", "build started", false, false},
                       }))
        << "a story in the plan's own epic is not its own output";
    (void)startable;
}

} // namespace
} // namespace quorl::testing
