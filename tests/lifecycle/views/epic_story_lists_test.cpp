#include "lifecycle/views/bars/next_step_bar.h"
#include "lifecycle/views/epic/epic_proposal_stories.h"
#include "lifecycle/views/epic/epic_story_picker.h"
#include "support/user_input.h"
#include "widgets/text/elided_label.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <QImage>
#include <gtest/gtest.h>

namespace quorl {
namespace {

// A snapshot of stories by title; each title's id is stable within a test.
class StoryListsTest : public ::testing::Test {
protected:
    StoryEntry &story(const std::string &title, std::optional<QUuid> phase = std::nullopt,
                      StoryColumn column = StoryColumn::planned, std::int64_t priorityOrder = 0)
    {
        StoryEntry entry;
        entry.id = QUuid::createUuid();
        entry.title = title;
        entry.phaseID = phase;
        entry.column = column;
        entry.priorityOrder = priorityOrder;
        snapshot.stories.push_back(entry);
        return snapshot.stories.back();
    }
    StoryEntry &ready(const std::string &title, std::int64_t priorityOrder)
    {
        return story(title, std::nullopt, StoryColumn::unallocated, priorityOrder);
    }
    PhaseEntry phase(std::int64_t position, std::vector<QUuid> stories, std::size_t tests)
    {
        PhaseEntry entry;
        entry.id = QUuid::createUuid();
        entry.position = position;
        entry.stories = std::move(stories);
        entry.tests.resize(tests);
        return entry;
    }
    static std::vector<std::string> titles(const std::vector<StoryEntry> &stories)
    {
        std::vector<std::string> result;
        for (const StoryEntry &entry : stories)
            result.push_back(entry.title);
        return result;
    }
    static std::vector<std::tuple<std::string, std::string, std::vector<std::string>>>
    shown(const std::vector<EpicProposalStories::Group> &groups)
    {
        std::vector<std::tuple<std::string, std::string, std::vector<std::string>>> result;
        for (const auto &group : groups)
            result.emplace_back(group.label, group.note, titles(group.stories));
        return result;
    }

    // A picker of a new epic that keeps what each Create hands on.
    EpicStoryPicker newEpicPicker(std::vector<std::pair<std::string, std::vector<QUuid>>> &handed)
    {
        return EpicStoryPicker(std::nullopt, std::make_shared<const WorkSnapshot>(snapshot),
            [&handed](const std::string &title, const std::vector<QUuid> &ids) { handed.emplace_back(title, ids); },
            {});
    }

    WorkSnapshot snapshot;
};

using Shown = std::vector<std::tuple<std::string, std::string, std::vector<std::string>>>;

TEST_F(StoryListsTest, PhasesGroupTheirOwnListsAndTheUnphasedComeLast)
{
    const QUuid placed = QUuid::createUuid();
    const QUuid a = story("Basket", placed).id;
    const QUuid b = story("Pay").id;
    const QUuid c = story("Receipt").id;
    const QUuid gone = QUuid::createUuid();
    EpicEntry epic;
    epic.stories = {a, b, gone, c};
    // Positions 0 and 2 read Phase 1 and Phase 3; the second phase lists
    // Pay, whose own phase id is empty, so Pay shows twice.
    epic.phases = {phase(0, {a, gone}, 1), phase(2, {b}, 2), phase(3, {}, 0)};
    EXPECT_EQ(shown(EpicProposalStories::groups(epic, snapshot)),
              (Shown{{"Phase 1", "1 test", {"Basket"}},
                     {"Phase 3", "2 tests", {"Pay"}},
                     {"Phase 4", "0 tests", {}},
                     {"In no phase yet", "", {"Pay", "Receipt"}}}));

    epic.phases.clear();
    EXPECT_EQ(shown(EpicProposalStories::groups(epic, snapshot)), (Shown{{"Stories", "", {"Pay", "Receipt"}}}));
    epic.stories = {a};
    EXPECT_EQ(shown(EpicProposalStories::groups(epic, snapshot)), Shown{}) << "every story has a phase";
}

TEST_F(StoryListsTest, OnlyTheFirstHeaderOffersChangeStories)
{
    StoryEntry &basket = story("Basket");
    basket.touches = {"web", "api"};
    EpicEntry epic;
    epic.stories = {basket.id, story("Pay").id};
    epic.phases = {phase(0, {}, 0)};
    int asked = 0;
    EpicProposalStories list(epic, snapshot, [&asked] { ++asked; });
    const auto headers = list.findChildren<QWidget *>(QStringLiteral("groupHeader"));
    ASSERT_EQ(headers.size(), 2);
    EXPECT_EQ(headers[0]->findChildren<NextStepLink *>().size(), 1);
    EXPECT_EQ(headers[1]->findChildren<NextStepLink *>().size(), 0);
    testing::mouseClick(list.changeButton(), Qt::LeftButton);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(list.changeButton()->toolTip(), QStringLiteral("Pick this epic's stories"));
    EXPECT_EQ(list.findChildren<QWidget *>(QStringLiteral("touches")).size(), 1) << "no chip without touches";

    list.setContent(epic, snapshot, {});
    EXPECT_EQ(list.changeButton(), nullptr);
    EpicEntry empty;
    list.setContent(empty, snapshot, [] {});
    EXPECT_TRUE(list.findChildren<QWidget *>(QStringLiteral("groupHeader")).isEmpty());
    EXPECT_EQ(list.changeButton(), nullptr) << "nothing at all for an empty epic";
}

TEST_F(StoryListsTest, ThePickerOffersTheEpicsStoriesThenTheReadyOnesByPriority)
{
    const QUuid own = story("Own").id;
    ready("Later", 5);
    ready("Sooner", 1);
    story("Elsewhere");
    EpicEntry epic;
    epic.title = "Checkout";
    epic.stories = {own, QUuid::createUuid()};
    EXPECT_EQ(titles(EpicStoryPicker::offered(epic, snapshot)), (std::vector<std::string>{"Own", "Sooner", "Later"}));
    EXPECT_EQ(titles(EpicStoryPicker::offered(std::nullopt, snapshot)),
              (std::vector<std::string>{"Sooner", "Later"}));
}

TEST_F(StoryListsTest, TickingAppendsAndUntickingRemovesEveryOccurrence)
{
    const QUuid a = ready("A", 0).id;
    const QUuid b = ready("B", 1).id;
    std::vector<std::pair<std::string, std::vector<QUuid>>> handed;
    EpicStoryPicker picker = newEpicPicker(handed);
    picker.show();
    EXPECT_EQ(picker.findChild<ElidedLabel *>(QStringLiteral("heading"))->text(), QStringLiteral("New epic"));
    ASSERT_NE(picker.nameField(), nullptr);
    EXPECT_EQ(picker.nameField()->placeholderText(), QStringLiteral("Name"));
    // The typed text stands further off the field's outline than in a
    // stock field.
    const auto inkLeft = [](QLineEdit &field) {
        field.setText(QStringLiteral("Tea"));
        field.resize(field.sizeHint().width() + 100, field.sizeHint().height());
        const QImage drawn = field.grab().toImage();
        for (int x = 0; x < drawn.width(); ++x)
            for (int y = 0; y < drawn.height(); ++y)
                if (qGray(drawn.pixel(x, y)) < 100)
                    return x;
        return -1;
    };
    QLineEdit stock;
    stock.setFont(picker.nameField()->font());
    const int padded = inkLeft(*picker.nameField());
    EXPECT_GE(padded, inkLeft(stock) + 4);
    picker.nameField()->clear();
    EXPECT_EQ(picker.confirmButton()->text(), QStringLiteral("Create"));
    EXPECT_FALSE(picker.confirmButton()->isEnabled());
    EXPECT_EQ(picker.confirmButton()->toolTip(), QStringLiteral("Pick at least one story"));

    picker.toggle(a, false);
    picker.toggle(b, false);
    picker.toggle(a, true);
    picker.toggle(a, false);
    EXPECT_EQ(picker.ticked(), (std::vector<QUuid>{b, a}));
    EXPECT_EQ(picker.countLine()->text(), QStringLiteral("2 of 2"));
    EXPECT_TRUE(picker.confirmButton()->isEnabled());
    EXPECT_TRUE(picker.confirmButton()->toolTip().isEmpty());

    testing::keyClick(&picker, Qt::Key_Return);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], (std::pair<std::string, std::vector<QUuid>>{"", {b, a}})) << "an empty name is allowed";

    // A click on a row uses the state the row was drawn with.
    const auto rows = picker.findChildren<QAbstractButton *>(QStringLiteral("tickRow"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[1]->accessibleName(), QStringLiteral("Untick B"));
    testing::mouseClick(rows[1], Qt::LeftButton);
    EXPECT_EQ(picker.ticked(), (std::vector<QUuid>{a}));
    testing::keyClicks(picker.nameField(), QStringLiteral(" Tea "));
    testing::mouseClick(picker.confirmButton(), Qt::LeftButton);
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_EQ(handed[1].first, " Tea ") << "as typed, untrimmed";
    // Return in the name field takes the default action once.
    testing::keyClick(picker.nameField(), Qt::Key_Return);
    EXPECT_EQ(handed.size(), 3u);
    EXPECT_EQ(picker.findChildren<QWidget *>(QStringLiteral("divider")).size(), 1) << "none under the last row";
}

// The keyboard alone makes an epic: the name takes what is typed as the
// picker opens, Tab reaches each story and Space ticks it, the focus
// staying on the story as the list is drawn anew, and Return creates. A
// picker of an existing epic, without a name, opens on its first story.
TEST_F(StoryListsTest, ThePickerIsUsedWithTheKeyboardAlone)
{
    const QUuid a = ready("A", 0).id;
    const QUuid b = ready("B", 1).id;
    std::vector<std::pair<std::string, std::vector<QUuid>>> handed;
    EpicStoryPicker picker = newEpicPicker(handed);
    picker.show();
    QApplication::setActiveWindow(&picker);
    ASSERT_EQ(QApplication::focusWidget(), picker.nameField()) << "the name takes what is typed at once";
    testing::keyClicks(QApplication::focusWidget(), QStringLiteral("Tea"));
    const auto tickWithTheKeyboard = [](const QString &title) {
        for (int tab = 0; tab < 10; ++tab) {
            testing::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget *focused = QApplication::focusWidget();
            if (focused && focused->accessibleName() == QStringLiteral("Tick ") + title) {
                testing::keyClick(focused, Qt::Key_Space);
                QCoreApplication::processEvents();
                return;
            }
        }
        ADD_FAILURE() << "Tab never reached " << title.toStdString();
    };
    tickWithTheKeyboard(QStringLiteral("A"));
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("Untick A"))
        << "the focus stays on the story ticked";
    tickWithTheKeyboard(QStringLiteral("B"));
    EXPECT_EQ(picker.countLine()->text(), QStringLiteral("2 of 2"));
    testing::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0], (std::pair<std::string, std::vector<QUuid>>{"Tea", {a, b}}));

    EpicEntry epic;
    epic.title = "Checkout";
    epic.stories = {a};
    EpicStoryPicker editing(epic, std::make_shared<const WorkSnapshot>(snapshot), {}, {});
    editing.show();
    QApplication::setActiveWindow(&editing);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), QStringLiteral("Untick A"));
}

TEST_F(StoryListsTest, AnExistingEpicsStoriesAreTickedOnShowingEvenThoseNoLongerOffered)
{
    const QUuid own = story("Own").id;
    ready("Ready", 0);
    const QUuid missing = QUuid::createUuid();
    EpicEntry epic;
    epic.title = "Checkout";
    epic.stories = {own, missing};
    std::vector<QUuid> handed;
    int cancelled = 0;
    EpicStoryPicker picker(
        epic, std::make_shared<const WorkSnapshot>(snapshot),
        [&handed](const std::string &, const std::vector<QUuid> &ids) { handed = ids; }, [&cancelled] { ++cancelled; });
    EXPECT_TRUE(picker.ticked().empty()) << "not before it comes on screen";
    picker.show();
    EXPECT_EQ(picker.findChild<ElidedLabel *>(QStringLiteral("heading"))->text(),
              QStringLiteral("Stories \u00b7 Checkout"));
    EXPECT_EQ(picker.nameField(), nullptr);
    EXPECT_EQ(picker.confirmButton()->text(), QStringLiteral("Save"));
    EXPECT_EQ(picker.ticked(), (std::vector<QUuid>{own, missing}));
    EXPECT_EQ(picker.countLine()->text(), QStringLiteral("2 of 2"));

    picker.setSnapshot(std::make_shared<const WorkSnapshot>());
    EXPECT_EQ(picker.countLine()->text(), QStringLiteral("2 of 0"));
    EXPECT_EQ(picker.findChild<QLabel *>(QStringLiteral("none"))->text(), QStringLiteral("No story is ready to build"));
    testing::keyClick(&picker, Qt::Key_Escape);
    EXPECT_EQ(cancelled, 1);
    testing::mouseClick(picker.confirmButton(), Qt::LeftButton);
    EXPECT_EQ(handed, (std::vector<QUuid>{own, missing}));

    picker.toggle(own, true);
    picker.toggle(missing, true);
    EXPECT_FALSE(picker.confirmButton()->isEnabled());
    handed.clear();
    testing::keyClick(&picker, Qt::Key_Return);
    EXPECT_TRUE(handed.empty()) << "Return does nothing without a tick";
}

TEST_F(StoryListsTest, TheListIsAsTallAsItsRowsUpToItsMost)
{
    for (int n = 0; n < 3; ++n)
        ready("Story " + std::to_string(n), n);
    EpicStoryPicker picker(std::nullopt, std::make_shared<const WorkSnapshot>(snapshot), {}, {});
    picker.show();
    // Rows made while the panel is on screen count as soon as they exist.
    picker.toggle(snapshot.stories[0].id, false);
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    auto *list = picker.findChild<QWidget *>(QStringLiteral("storyList"));
    int rows = 0;
    for (const QWidget *row : picker.findChildren<QAbstractButton *>(QStringLiteral("tickRow")))
        rows += row->height();
    EXPECT_EQ(list->height(), rows + 2) << "three rows and two dividers";

    for (int n = 3; n < 20; ++n)
        ready("Story " + std::to_string(n), n);
    picker.setSnapshot(std::make_shared<const WorkSnapshot>(snapshot));
    for (int turn = 0; turn < 3; ++turn)
        QCoreApplication::processEvents();
    EXPECT_EQ(list->height(), 307);
}

} // namespace
} // namespace quorl
