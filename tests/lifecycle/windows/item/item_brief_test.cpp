#include "app/model/app_model.h"
#include "lifecycle/engine/actions/record_only_actions.h"
#include "lifecycle/models/item_section_request.h"
#include "lifecycle/models/question_drafts.h"
#include "lifecycle/views/bars/next_step_bar.h"
#include "lifecycle/windows/item/item_brief.h"
#include "record/operations/planning_operations.h"
#include "record/project_store.h"
#include "record/types/item_finding.h"
#include "support/user_input.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"
#include "widgets/style/focus_ring.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace quorl {
namespace {

// Items on a real record, the root model acting through the record's own
// page actions, and request and draft objects of the test's own.
class ItemBriefTest : public testing::ViewFixture {
protected:
    AppModel &model = root();
    ItemSectionRequest requests;
    QuestionDrafts drafts;

    void SetUp() override { model.pageActions = std::make_shared<RecordOnlyActions>(store); }

    // An item with a planner that asked `questions` questions, all open.
    Item asking(const std::string &title, int questions)
    {
        const Item item = addItem(title, std::nullopt);
        const RoleConversation talk =
            addRoleConversation(ConversationRole::planner, ConversationAboutKind::item, item.id, minutesAgo(60));
        for (int n = 0; n < questions; ++n) {
            const Question question = addQuestion(talk.id, "Question " + std::to_string(n), minutesAgo(50 - n));
            addInput(InputKind::answer, question.id, minutesAgo(50 - n));
        }
        return item;
    }
    ItemDetail detail(const Item &item) { return testing::runTask(ItemDetail::load(item.id, store, now, london)); }
    std::unique_ptr<ItemBrief> shown(const Item &item)
    {
        auto brief = std::make_unique<ItemBrief>(model, detail(item), drafts, requests);
        brief->resize(560, 420);
        brief->show();
        return brief;
    }
    static QAbstractButton *header(ItemBrief &brief, ItemSection section)
    {
        return brief.findChild<QWidget *>(QString::fromUtf8(rawValue(section)))
            ->findChild<QAbstractButton *>(QStringLiteral("sectionHeader"));
    }
    static QString meta(ItemBrief &brief, ItemSection section)
    {
        return brief.findChild<QWidget *>(QString::fromUtf8(rawValue(section)))
            ->findChild<QLabel *>(QStringLiteral("sectionMeta"))
            ->text();
    }
};

TEST_F(ItemBriefTest, ARequestForThisItemIsTakenEvenWhileOneForTheSameSectionOfAnotherWaits)
{
    const Item first = asking("Login page", 1);
    const Item second = asking("Checkout", 6);
    const auto brief = shown(second);
    brief->toggle(ItemSection::questions);
    ASSERT_FALSE(brief->isOpen(ItemSection::questions));

    requests.setRequest(ItemSectionRequest::Request{first.id, ItemSection::questions});
    EXPECT_EQ(requests.request(), (ItemSectionRequest::Request{first.id, ItemSection::questions}))
        << "another item's request waits for its own brief";
    EXPECT_FALSE(brief->isOpen(ItemSection::questions));

    requests.setRequest(ItemSectionRequest::Request{second.id, ItemSection::questions});
    EXPECT_EQ(requests.request(), std::nullopt);
    EXPECT_TRUE(brief->isOpen(ItemSection::questions));
    QPropertyAnimation &scrolling = brief->scrolling();
    EXPECT_EQ(scrolling.duration(), 250);
    const int bottom = brief->column().verticalScrollBar()->maximum();
    ASSERT_GT(bottom, 0) << "six questions reach below the column";
    EXPECT_EQ(scrolling.endValue().toInt(), std::min(*brief->anchor(ItemSection::questions), bottom));
    EXPECT_GT(scrolling.endValue().toInt(), 0);
    scrolling.setCurrentTime(scrolling.duration());
    EXPECT_EQ(brief->column().verticalScrollBar()->value(), scrolling.endValue().toInt());
}

TEST_F(ItemBriefTest, ARequestMadeBeforeTheBriefAppearsIsTakenWhenItDoes)
{
    const Item item = asking("Login page", 2);
    requests.setRequest(ItemSectionRequest::Request{item.id, ItemSection::questions});
    const auto brief = shown(item);
    EXPECT_EQ(requests.request(), std::nullopt);
    EXPECT_TRUE(brief->isOpen(ItemSection::questions));
}

TEST_F(ItemBriefTest, ASectionWithNothingToShowStaysClosedAndDimmed)
{
    const Item item = asking("Login page", 2);
    const auto brief = shown(item);
    QAbstractButton *findings = header(*brief, ItemSection::findings);
    EXPECT_FALSE(findings->isEnabled());
    EXPECT_EQ(meta(*brief, ItemSection::findings), QStringLiteral("None yet"));
    brief->toggle(ItemSection::findings);
    EXPECT_FALSE(brief->isOpen(ItemSection::findings));
    EXPECT_TRUE(brief->folded().empty());

    testing::mouseClick(header(*brief, ItemSection::questions), Qt::LeftButton);
    EXPECT_FALSE(brief->isOpen(ItemSection::questions));
    brief->setDetail(detail(item));
    EXPECT_FALSE(brief->isOpen(ItemSection::questions)) << "a fold outlives the reload";
    EXPECT_EQ(meta(*brief, ItemSection::questions), QStringLiteral("2 pending"));
    EXPECT_FALSE(brief->findChild<QWidget *>(QString::fromUtf8(rawValue(ItemSection::prototype)))->isVisibleTo(brief.get()))
        << "no prototypes, no Prototype section";
}

// The application's ring runs along a focused control's inner edge, so a
// control whose face is its text keeps the ring's clearance around it: a
// section header's chevron, title and meta, and the bar's link.
TEST_F(ItemBriefTest, TheFocusRingOfAHeaderOrTheBarsLinkCrossesNothingTheyShow)
{
    const auto brief = shown(asking("Login page", 2));
    QApplication::processEvents();
    const int clearance = FocusRing::clearance;
    for (const ItemSection section : allItemSections()) {
        QAbstractButton *shownHeader = header(*brief, section);
        if (!shownHeader->isVisibleTo(brief.get()))
            continue;
        const QRect inside = shownHeader->rect().adjusted(clearance, clearance, -clearance, -clearance);
        for (const QLabel *label : shownHeader->findChildren<QLabel *>())
            if (label->isVisibleTo(shownHeader) && label->width() > 0)
                EXPECT_TRUE(inside.contains(label->geometry()))
                    << rawValue(section) << ": " << label->text().toStdString() << " at x " << label->x() << " to "
                    << label->geometry().right() << " in a header " << shownHeader->width() << " wide";
    }
    const auto *link = brief->findChild<NextStepLink *>();
    ASSERT_NE(link, nullptr) << "the item waiting on its questions links to them";
    const QFontMetrics metrics(link->font());
    EXPECT_GE(link->width(), metrics.horizontalAdvance(link->text()) + 2 * clearance);
    EXPECT_GE(link->height(), metrics.height() + 2 * clearance);
}

TEST_F(ItemBriefTest, NewContentScrollsToTheEndButTheFirstShowingDoesNot)
{
    const Item item = asking("Login page", 6);
    const auto brief = shown(item);
    EXPECT_EQ(brief->scrolling().state(), QAbstractAnimation::Stopped);
    brief->setDetail(detail(item));
    EXPECT_EQ(brief->scrolling().state(), QAbstractAnimation::Stopped) << "the same counts scroll nowhere";

    add(ItemFinding(item.id, std::nullopt, "Most sign-ins fail on phones."));
    brief->setDetail(detail(item));
    EXPECT_EQ(brief->scrolling().state(), QAbstractAnimation::Running);
    EXPECT_EQ(brief->scrolling().endValue().toInt(), brief->column().verticalScrollBar()->maximum());
}

TEST_F(ItemBriefTest, AFailedActionSaysWhyUnderTheBarUntilOneSucceeds)
{
    const Item item = addItem("Login page", std::nullopt);
    const auto brief = shown(item);
    auto *start = brief->findChild<QPushButton *>(QStringLiteral("nextStepAction"));
    ASSERT_TRUE(start);
    testing::mouseClick(start, Qt::LeftButton);
    ASSERT_TRUE(testing::waitUntil([&] { return !brief->runner().sending(); }));
    auto *issue = brief->findChild<QLabel *>(QStringLiteral("briefIssue"));
    EXPECT_TRUE(issue->isVisibleTo(brief.get()));
    EXPECT_EQ(issue->text(), QStringLiteral("The sample record opens no conversations."));
    EXPECT_TRUE(brief->isEnabled());

    brief->act([] { return []() -> QCoro::Task<void> { co_return; }(); });
    EXPECT_FALSE(issue->isVisibleTo(brief.get()));
}

TEST_F(ItemBriefTest, EachSettingsChoiceWritesOnlyItsOwnSetting)
{
    const Item item = addItem("Login page");
    const auto brief = shown(item);
    auto *becomes = brief->findChild<QWidget *>(QStringLiteral("becomesChoice"));
    auto *priority = brief->findChild<QWidget *>(QStringLiteral("priorityChoice"));
    ASSERT_TRUE(becomes && priority);
    EXPECT_EQ(becomes->toolTip(), QStringLiteral("The planner proposes what it becomes"));
    // Another window asks for a prototype after this brief was drawn.
    testing::runTask(store->perform([id = item.id](StoreSession &session) {
        return setPlanning(session, id, std::nullopt, PrototypeWish::required);
    }));
    testing::mouseClick(becomes, Qt::LeftButton, {}, QPoint(becomes->width() - 4, becomes->height() / 2));
    ASSERT_TRUE(testing::waitUntil([&] { return !brief->runner().sending(); }));
    EXPECT_EQ(brief->runner().issue(), std::nullopt);
    Item after = *testing::runTask(store->fetch<Item>(item.id));
    EXPECT_EQ(after.becomes, ItemShape::epic);
    EXPECT_EQ(after.prototype, PrototypeWish::required) << "the wish set elsewhere stays";
    EXPECT_EQ(after.priority, item.priority);

    testing::mouseClick(priority, Qt::LeftButton, {}, QPoint(priority->width() - 4, priority->height() / 2));
    ASSERT_TRUE(testing::waitUntil([&] { return !brief->runner().sending(); }));
    after = *testing::runTask(store->fetch<Item>(item.id));
    EXPECT_EQ(after.priority, ItemPriority::high);
    EXPECT_EQ(after.becomes, ItemShape::epic) << "the brief still shows no shape, and writes none back";
}

TEST_F(ItemBriefTest, AnOutcomeLocksTheShapeAndPrototypeAndLeavingPlanningLocksAll)
{
    struct Case {
        const char *name;
        bool outcome;
        bool resolved;
        bool gridEnabled;
        bool shapeEnabled;
        bool note;
    };
    const Case cases[] = {
        {"still open", false, false, true, true, false},
        {"an outcome proposed", true, false, true, false, true},
        {"resolved", true, true, false, false, false},
    };
    const Item item = addItem("Login page");
    const auto brief = shown(item);
    for (const Case &c : cases) {
        ItemDetail changed = detail(item);
        if (c.outcome)
            changed.outcome = ItemDetail::Outcome{ItemShape::story, "Login", {}, now, false};
        if (c.resolved)
            changed.resolution = Resolution::story;
        brief->setDetail(changed);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        auto *grid = brief->findChild<QWidget *>(QStringLiteral("settingsGrid"));
        EXPECT_EQ(grid->isEnabled(), c.gridEnabled) << c.name;
        EXPECT_EQ(grid->findChild<QWidget *>(QStringLiteral("becomesChoice"))->isEnabledTo(grid), c.shapeEnabled)
            << c.name;
        EXPECT_EQ(grid->findChild<QWidget *>(QStringLiteral("prototypeChoice"))->isEnabledTo(grid), c.shapeEnabled)
            << c.name;
        EXPECT_EQ(grid->findChild<QLabel *>(QStringLiteral("settingsFixedNote")) != nullptr, c.note) << c.name;
    }
}

} // namespace
} // namespace quorl
