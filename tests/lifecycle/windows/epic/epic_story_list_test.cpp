#include "app/model/app_model.h"
#include "lifecycle/engine/actions/record_only_actions.h"
#include "lifecycle/engine/record_builders.h"
#include "lifecycle/views/bars/next_step_bar.h"
#include "lifecycle/views/epic/epic_proposal_stories.h"
#include "lifecycle/views/epic/epic_story_picker.h"
#include "lifecycle/windows/epic/epic_story_list.h"
#include "lifecycle/windows/epic/epic_window.h"
#include "record/project_store.h"
#include "record/types/phase.h"
#include "support/views/conversation_view_fixture.h"
#include "support/user_input.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"
#include "widgets/peeks/side_popover.h"
#include "widgets/text/elided_label.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QVariantAnimation>

#include <limits>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::waitUntil;

StoryEntry storyListEntry(bool started, bool merged)
{
    StoryEntry story;
    story.id = QUuid::createUuid();
    if (started)
        story.developerConversationID = QUuid::createUuid();
    if (merged)
        story.mergedAt = Date{std::chrono::milliseconds(1'700'000'000'000)};
    return story;
}

TEST(EpicStoryListRuleTest, APhaseOpensByItselfOnlyWhileItMatters)
{
    const StoryEntry waiting = storyListEntry(false, false);
    const StoryEntry started = storyListEntry(true, false);
    const StoryEntry merged = storyListEntry(true, true);
    const StoryEntry mergedToo = storyListEntry(false, true);
    const EpicSection coordinator{EpicSection::Kind::coordinator, std::nullopt};
    struct Case {
        const char *name;
        std::vector<StoryEntry> stories;
        EpicSection section;
        bool open;
    };
    const std::vector<Case> cases{
        {"no stories", {}, coordinator, false},
        {"nothing started", {waiting, waiting}, coordinator, false},
        {"nothing started, one selected", {waiting}, EpicSection::storySection(waiting.id), true},
        {"one started", {waiting, started}, coordinator, true},
        {"one merged, one waiting", {mergedToo, waiting}, coordinator, true},
        {"all merged", {merged, mergedToo}, coordinator, false},
        {"all merged, one selected", {merged, mergedToo}, EpicSection::storySection(merged.id), true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EpicStoryList::phaseOpenByDefault(c.stories, c.section), c.open) << c.name;
}

TEST(EpicStoryListRuleTest, ThePhaseCounterCountsMergedStoriesWithItsNoun)
{
    EXPECT_EQ(EpicPhaseRow::count({}), QStringLiteral("0 of 0"));
    EXPECT_EQ(EpicPhaseRow::countHelp({}), QStringLiteral("0 of 0 stories merged"));
    EXPECT_EQ(EpicPhaseRow::countHelp({storyListEntry(false, false)}), QStringLiteral("0 of 1 story merged"));
    EXPECT_EQ(EpicPhaseRow::countHelp({storyListEntry(true, true), storyListEntry(true, false)}),
              QStringLiteral("1 of 2 stories merged"));
}

// "Checkout" picked up, with two phases and a story in neither.
class EpicStoryListTest : public testing::ViewFixture {
protected:
    AppModel &model = root();
    testing::ConversationViewFixture host{app.clock, app.hub, reading()};
    Epic checkout = addEpic("Checkout");
    Phase basket = add(testing::phaseRecord(checkout.id, 0, "Basket", "the basket adds up"));
    Phase paying = add(testing::phaseRecord(checkout.id, 1, "Paying"));
    Item summary = story("Summary", basket.id);
    Item card = story("Card form", paying.id);
    Item receipt = story("Receipt", std::nullopt);

    void SetUp() override { model.pageActions = std::make_shared<RecordOnlyActions>(store); }

    Item story(const std::string &title, std::optional<QUuid> phase)
    {
        Item item = addStory(title);
        item.epicID = checkout.id;
        item.phaseID = phase;
        return change(item);
    }
    void pickUp()
    {
        checkout.planHash = "plan";
        checkout.signedOffAt = minutesAgo(30);
        checkout.buildStartedAt = minutesAgo(20);
        checkout.pickedUpAt = minutesAgo(10);
        checkout = change(checkout);
    }
    WorkSnapshot snapshot() { return testing::runTask(WorkSnapshot::load(store, now, std::nullopt)); }
    std::unique_ptr<EpicWindow> window(EpicSection section)
    {
        EpicWindow::Hooks hooks;
        hooks.conversations = &host.services;
        return std::make_unique<EpicWindow>(model, store, std::make_shared<const WorkSnapshot>(snapshot()), checkout.id,
            section, true, std::move(hooks));
    }
    static EpicPhaseRow *row(EpicWindow &shown, const char *title)
    {
        for (EpicPhaseRow *phase : shown.storyList()->phaseRows())
            if (phase->findChild<ElidedLabel *>(QStringLiteral("phaseTitle"))->text() == QString::fromUtf8(title))
                return phase;
        return nullptr;
    }
    static std::vector<QUuid> cardStories(EpicWindow &shown)
    {
        std::vector<QUuid> ids;
        for (const auto &[id, card] : shown.storyList()->cards())
            ids.push_back(id);
        return ids;
    }
};

TEST_F(EpicStoryListTest, ThePlanFormListsOpenPhasesCardsAndThenTheStoriesInNoPhase)
{
    pickUp();
    auto shown = window(EpicSection::storySection(card.id));
    ASSERT_TRUE(shown->storyList());
    EXPECT_FALSE(shown->proposalStories());
    ASSERT_EQ(shown->storyList()->phaseRows().size(), 2u);
    EpicPhaseRow *first = row(*shown, "1 \u00b7 Basket");
    EpicPhaseRow *second = row(*shown, "2 \u00b7 Paying");
    ASSERT_TRUE(first);
    ASSERT_TRUE(second);
    EXPECT_FALSE(first->open());
    EXPECT_TRUE(second->open());
    EXPECT_EQ(first->findChild<QWidget *>(QStringLiteral("phaseTitle"))->toolTip(),
              QStringLiteral("the basket adds up"));
    EXPECT_EQ(cardStories(*shown), (std::vector<QUuid>{card.id, receipt.id}));
}

// Another program may leave a phase at the largest position; the window
// numbers it with that integer rather than overflowing past it.
TEST_F(EpicStoryListTest, APhaseAtTheLargestPositionIsNumberedWithTheLargestInteger)
{
    pickUp();
    paying.position = std::numeric_limits<std::int64_t>::max();
    paying = change(paying);
    auto shown = window(EpicSection::storySection(card.id));
    ASSERT_TRUE(shown->storyList());
    EXPECT_TRUE(row(*shown, "1 \u00b7 Basket"));
    EXPECT_TRUE(row(*shown, "9223372036854775807 \u00b7 Paying"));
}

TEST_F(EpicStoryListTest, APhaseClosedByHandStaysClosedWhenItsStoryIsPicked)
{
    pickUp();
    auto shown = window(EpicSection::storySection(card.id));
    // Open by default as it holds the shown story; the click keeps it closed.
    ASSERT_TRUE(row(*shown, "1 \u00b7 Basket"));
    ASSERT_TRUE(row(*shown, "2 \u00b7 Paying"));
    row(*shown, "2 \u00b7 Paying")->click();
    EXPECT_EQ(shown->phaseOpen().at(paying.id), false);
    EXPECT_FALSE(row(*shown, "2 \u00b7 Paying")->open());
    shown->setSection(EpicSection{EpicSection::Kind::coordinator, std::nullopt});
    shown->setSection(EpicSection::storySection(card.id));
    EXPECT_FALSE(row(*shown, "2 \u00b7 Paying")->open());
    EXPECT_EQ(cardStories(*shown), std::vector<QUuid>{receipt.id});

    // A card picks its story; a closed phase opened by hand keeps that choice.
    row(*shown, "1 \u00b7 Basket")->click();
    EXPECT_EQ(shown->phaseOpen().at(basket.id), true);
    ASSERT_EQ(cardStories(*shown).front(), summary.id);
    QMouseEvent press(QEvent::MouseButtonRelease, QPointF(4, 4), QPointF(4, 4), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(shown->storyList()->cards().front().second, &press);
    EXPECT_EQ(shown->section(), EpicSection::storySection(summary.id));
}

// A story's card is reached from the keyboard as the mouse reaches it: Tab
// goes from its phase's row to its card, a screen reader reads it as the
// list item of its story, and Return, Enter or Space opens the story as a
// click does.
TEST_F(EpicStoryListTest, EachStoryCardIsATabStopNamedByItsStoryThatTheKeysOpen)
{
    pickUp();
    auto shown = window(EpicSection{EpicSection::Kind::coordinator, std::nullopt});
    shown->resize(1240, 860);
    shown->show();
    QApplication::setActiveWindow(shown.get());
    ASSERT_TRUE(testing::waitForWindowActive(shown.get()));
    row(*shown, "1 \u00b7 Basket")->click();
    // The list drawn anew takes its place in the Tab order.
    QCoreApplication::processEvents();
    ASSERT_EQ(cardStories(*shown), (std::vector<QUuid>{summary.id, receipt.id}));
    const struct {
        Qt::Key key;
        const Item &story;
    } cases[] = {{Qt::Key_Return, summary}, {Qt::Key_Enter, receipt}, {Qt::Key_Space, summary}};
    for (const auto &each : cases) {
        SCOPED_TRACE(each.story.title);
        EpicPhaseRow *phase = row(*shown, "1 \u00b7 Basket");
        QWidget *card = nullptr;
        for (const auto &[id, drawn] : shown->storyList()->cards())
            if (id == each.story.id)
                card = drawn;
        ASSERT_TRUE(card);
        if (each.story.id == summary.id) {
            phase->setFocus(Qt::TabFocusReason);
            testing::keyClick(phase, Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), card) << "Tab goes from the phase's row to its first story";
        } else {
            card->setFocus(Qt::TabFocusReason);
        }
        QAccessibleInterface *read = QAccessible::queryAccessibleInterface(card);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->role(), QAccessible::ListItem);
        EXPECT_EQ(read->text(QAccessible::Name).toStdString(), each.story.title);
        testing::keyClick(card, each.key);
        EXPECT_EQ(shown->section(), EpicSection::storySection(each.story.id));
        shown->setSection(EpicSection{EpicSection::Kind::coordinator, std::nullopt});
        QCoreApplication::processEvents();
    }
}

// A phase opened or closed by hand unfolds or folds its stories over 0.15 s
// instead of jumping; the list below moves with the body's height.
TEST_F(EpicStoryListTest, APhaseFoldsAndUnfoldsItsStoriesInsteadOfJumping)
{
    pickUp();
    auto shown = window(EpicSection::storySection(card.id));
    shown->resize(1240, 860);
    shown->show();
    EXPECT_FALSE(shown->storyList()->easing()) << "a list drawn for a new snapshot stands at once";
    row(*shown, "2 \u00b7 Paying")->click();
    QVariantAnimation *folding = shown->storyList()->easing();
    ASSERT_TRUE(folding);
    EXPECT_EQ(folding->duration(), 150);
    EXPECT_EQ(folding->easingCurve().type(), QEasingCurve::InOutQuad);
    const auto bodies = [&shown] { return shown->storyList()->findChildren<QWidget *>(QStringLiteral("phaseBody")); };
    ASSERT_EQ(bodies().size(), 1) << "the closed phase keeps its stories while they fold";
    QWidget *body = bodies().front();
    const int full = body->maximumHeight();
    EXPECT_GT(full, 0);
    folding->setCurrentTime(75);
    EXPECT_LT(body->maximumHeight(), full);
    EXPECT_GT(body->maximumHeight(), 0);
    folding->setCurrentTime(150);
    EXPECT_TRUE(body->isHidden());
    EXPECT_FALSE(shown->storyList()->easing());

    row(*shown, "2 \u00b7 Paying")->click();
    QVariantAnimation *unfolding = shown->storyList()->easing();
    ASSERT_TRUE(unfolding);
    ASSERT_EQ(bodies().size(), 1);
    body = bodies().front();
    EXPECT_EQ(body->maximumHeight(), 0);
    unfolding->setCurrentTime(150);
    EXPECT_EQ(body->maximumHeight(), QWIDGETSIZE_MAX);
    EXPECT_FALSE(body->isHidden());
}

TEST_F(EpicStoryListTest, ChangingTheStoriesClosesThePickerFirstAndAFailureShowsItsSentence)
{
    auto shown = window(EpicSection{EpicSection::Kind::plan, std::nullopt});
    ASSERT_TRUE(shown->proposalStories());
    ASSERT_TRUE(shown->proposalStories()->changeButton());
    shown->proposalStories()->changeButton()->click();
    EXPECT_TRUE(shown->changing());
    ASSERT_TRUE(shown->picker());

    // No stories at all is refused by the record.
    shown->setStories({});
    EXPECT_FALSE(shown->changing());
    EXPECT_TRUE(waitUntil([&] { return !shown->picker(); }));
    EXPECT_TRUE(shown->settingStories());
    // A second change while the first runs is dropped.
    shown->setStories({summary.id});
    ASSERT_TRUE(waitUntil([&] { return !shown->settingStories(); }));
    ASSERT_TRUE(shown->issue().has_value());
    EXPECT_EQ(*shown->issue(), "An epic needs at least one story; to give them all back, delete the epic.");
    ASSERT_TRUE(shown->issueLine());
    EXPECT_EQ(testing::runTask(store->fetch<Item>(summary.id))->epicID, checkout.id);

    shown->setStories({summary.id, card.id});
    ASSERT_TRUE(waitUntil([&] { return !shown->settingStories(); }));
    EXPECT_EQ(shown->issue(), std::nullopt);
    EXPECT_FALSE(testing::runTask(store->fetch<Item>(receipt.id))->epicID.has_value());
}

TEST_F(EpicStoryListTest, ThePickersArrowPointsAtTheProposedStoriesTrailingEdge)
{
    auto shown = window(EpicSection{EpicSection::Kind::plan, std::nullopt});
    shown->resize(1240, 560);
    shown->show();
    ASSERT_TRUE(shown->proposalStories() && shown->proposalStories()->changeButton());
    shown->proposalStories()->changeButton()->click();
    SidePopover *popover = shown->pickerPopover();
    ASSERT_TRUE(popover && shown->picker());
    EXPECT_TRUE(popover->isVisible());
    const QWidget *stories = shown->proposalStories();
    const QPoint edge = stories->mapToGlobal(QPoint(stories->width(), stories->height() / 2));
    const QPoint tip = popover->mapToGlobal(popover->arrowTip());
    EXPECT_EQ(tip.x(), edge.x());
    EXPECT_EQ(tip.y(), edge.y()) << "the window's middle is well inside the screen";
}

TEST_F(EpicStoryListTest, AStartedBuildOffersNoChangeOfStories)
{
    checkout.planHash = "plan";
    checkout.signedOffAt = minutesAgo(30);
    checkout.buildStartedAt = minutesAgo(20);
    checkout = change(checkout);
    auto shown = window(EpicSection{EpicSection::Kind::plan, std::nullopt});
    ASSERT_TRUE(shown->proposalStories());
    EXPECT_FALSE(shown->proposalStories()->changeButton());
}

} // namespace
} // namespace quorl
