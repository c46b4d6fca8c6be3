#include "app/model/app_model.h"
#include "app/workspace_catalog.h"
#include "conversation_tools_fixture.h"
#include "lifecycle/engine/snapshot/lifecycle_overview_model.h"
#include "lifecycle/engine/snapshot/work_board_model.h"
#include "lifecycle/models/work_route.h"
#include "lifecycle/pages/lifecycle_section_pages.h"
#include "lifecycle/pages/stories/lifecycle_stories_page.h"
#include "lifecycle/pages/stories/stories_nothing_yet.h"
#include "lifecycle/views/lifecycle_table.h"
#include "lifecycle/views/work/work_list.h"
#include "lifecycle/views/work/work_peek.h"
#include "lifecycle/views/work/work_popout_head.h"
#include "lifecycle/windows/decision/input_popout.h"
#include "lifecycle/windows/epic/epic_window.h"
#include "lifecycle/windows/story/stories_peek_cards.h"
#include "lifecycle/windows/story/story_popout.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_value.h"
#include "record/project_store.h"
#include "record/queries/stage_completion.h"
#include "record/setup/finding.h"
#include "record/types/epic.h"
#include "record/types/input.h"
#include "record/types/item.h"
#include "record_builders.h"
#include "support/run_task.h"
#include "support/user_input.h"
#include "support/views/assistive_rows.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/recording_documents.h"
#include "support/wait_until.h"
#include "widgets/text/elided_label.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QChildEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSettings>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

namespace quorl::testing {
namespace {

void storiesSettle()
{
    for (int turn = 0; turn < 10; ++turn)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The Stories page of a real session over a real record, with the real
// story, decision and epic cards as its peeks and a work scene that records
// what it is asked to open.
class StoriesPageTest : public ConversationToolsTest {
protected:
    void SetUp() override
    {
        ConversationToolsTest::SetUp();
        open();
        WorkRoute::shared().setStory(std::nullopt);
        Scene work;
        work.id = QStringLiteral("lifecycle-work");
        work.content = [this](const std::optional<WindowValue> &value) -> QWidget * {
            opened.push_back(value->value.value<WorkPopoutTarget>());
            return nullptr;
        };
        scenes.declare(std::move(work));
    }
    template<typename T>
    T insert(T record)
    {
        return runTask(store().insert(std::move(record)));
    }

    void TearDown() override
    {
        WorkRoute::shared().setStory(std::nullopt);
        ConversationToolsTest::TearDown();
    }

    Item story(const std::string &title, std::optional<QUuid> epic = std::nullopt, bool tonight = false)
    {
        return insert(Item(title, "", ItemPriority::normal, 0, ItemSourceKind::person, 1, std::nullopt, std::nullopt,
                        Resolution::story, session->services().clock.now(), std::nullopt, epic, std::nullopt,
                        std::nullopt, std::nullopt, std::nullopt, tonight, PrototypeWish::optional));
    }

    std::unique_ptr<LifecycleStoriesPage> page(bool shown = true)
    {
        LifecycleStoriesPage::Services services{&scenes,
                                                nullptr,
                                                &defaults,
                                                epicPeekCards(&host.services),
                                                storyPeekCards(&host.services, &defaults),
                                                inputPeekCards(&host.services)};
        auto made = std::make_unique<LifecycleStoriesPage>(*session, LifecycleStoriesPage::Pane::ready,
                                                           std::move(services));
        made->resize(1180, 820);
        if (shown) {
            made->show();
            EXPECT_TRUE(waitUntil([&] { return made->board().snapshot() != nullptr; }));
            storiesSettle();
        }
        return made;
    }

    static QString caption(QWidget &page)
    {
        auto *list = page.findChild<WorkList *>();
        return list ? list->caption()->text() : QString();
    }

    // The row of the ready list that shows `title`, made now if it was not.
    static QWidget *readyRow(QWidget &page, const std::string &title)
    {
        auto *table = page.findChild<LifecycleTable *>(QStringLiteral("storiesReady"));
        auto *stories = qobject_cast<LifecycleStoriesPage *>(&page);
        if (!table || !stories)
            return nullptr;
        std::vector<QString> folded;
        const auto rows = LifecycleStoriesPage::readyRows(stories->board().snapshot()->outsideEpicEntries(), folded,
                                                         stories->query(), stories->currentGrouping());
        for (std::size_t index = 0; index < rows.size(); ++index)
            if (rows[index]->title == title)
                return table->row(int(index));
        return nullptr;
    }

    // Clicks the row of the ready list that shows `title`.
    static void clickRow(QWidget &page, const std::string &title)
    {
        QWidget *row = readyRow(page, title);
        ASSERT_TRUE(row) << "no row " << title;
        testing::mouseClick(row, Qt::LeftButton, {}, QPoint(4, row->height() / 2));
    }

    SceneRegistry scenes;
    ConversationViewFixture host{clock, hub, LifecycleReading::system()};
    QSettings defaults{temporary.filePath(QStringLiteral("defaults.ini")), QSettings::IniFormat};
    std::vector<WorkPopoutTarget> opened;
};

TEST_F(StoriesPageTest, WithNoStoryTheEmptyStateLeadsToPlanningUntilSomethingIsSearched)
{
    auto shown = page();
    auto *empty = shown->findChild<StoriesNothingYet *>();
    ASSERT_TRUE(empty);
    auto *link = empty->findChild<QAbstractButton *>(QStringLiteral("openPlanning"));
    ASSERT_TRUE(link);
    EXPECT_EQ(link->toolTip(), QStringLiteral("Open Planning"));
    link->click();
    EXPECT_EQ(session->section(), WorkspaceSection::planning);

    shown->setQuery(QStringLiteral("x"));
    storiesSettle();
    EXPECT_FALSE(shown->findChild<StoriesNothingYet *>());
    EXPECT_EQ(caption(*shown), QStringLiteral("Ready to build \u00b7 0 stories"));
    shown->setPane(LifecycleStoriesPage::Pane::history);
    storiesSettle();
    EXPECT_EQ(caption(*shown), QStringLiteral("0 on main"));
    EXPECT_FALSE(shown->findChild<QWidget *>(QStringLiteral("storiesGrouping"))->isVisibleTo(shown.get()));
}

TEST_F(StoriesPageTest, AHousekeepingChipOpensItsDecisionAndAnyOtherRowItsStory)
{
    const Item held = story("Clean the checkout");
    const Item plain = story("Search with typos");
    const Finding finding = insert(findingRecord("An orphaned worktree"));
    const Input housekeeping = insert(Input(InputKind::housekeeping, finding.id, std::nullopt, std::nullopt,
                                         session->services().clock.now(), Party::quorl(), std::nullopt, std::nullopt,
                                         std::nullopt, std::nullopt, held.id, std::nullopt));
    auto shown = page();
    EXPECT_EQ(caption(*shown), QStringLiteral("Ready to build \u00b7 2 stories"));

    clickRow(*shown, "Clean the checkout");
    ASSERT_TRUE(shown->open());
    EXPECT_EQ(*shown->open(), (WorkOpen{WorkOpen::Kind::input, housekeeping.id, {}}));
    auto *decision = qobject_cast<InputPopout *>(shown->peekCard());
    ASSERT_TRUE(decision);
    EXPECT_EQ(decision->inputID(), housekeeping.id);
    EXPECT_FALSE(decision->windowed());

    // A later click replaces the peek.
    clickRow(*shown, "Search with typos");
    EXPECT_EQ(*shown->open(), (WorkOpen{WorkOpen::Kind::story, plain.id, {}}));
    auto *card = qobject_cast<StoryPopout *>(shown->peekCard());
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->head()->windowed());
    EXPECT_FALSE(card->epicBar()) << "a story of no epic offers no way to one";

    // Popped out, the story opens in its own window and the peek closes.
    ASSERT_TRUE(card->head()->popOutButton());
    card->head()->popOutButton()->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].story, plain.id);
    EXPECT_EQ(opened[0].project, session->project()->string());
    EXPECT_FALSE(opened[0].epic);
    EXPECT_FALSE(shown->open());
    EXPECT_FALSE(shown->peekCard());
}

// A merged story's peek stands in the history pane; its Open takes the
// story to its own window as any other story's does.
TEST_F(StoriesPageTest, AMergedStorysPeekOpensItsWindow)
{
    const Item merged = story("Pay by invoice");
    insert(StageCompletion(Stage::story(StoryStage::merged), merged.id, session->services().clock.now(),
                           Party::quorl()));
    auto shown = page();
    shown->setPane(LifecycleStoriesPage::Pane::history);
    storiesSettle();
    auto *table = shown->findChild<LifecycleTable *>(QStringLiteral("storiesHistory"));
    ASSERT_TRUE(table && table->row(0));
    testing::mouseClick(table->row(0), Qt::LeftButton, {}, QPoint(4, table->row(0)->height() / 2));
    ASSERT_TRUE(shown->open());
    EXPECT_EQ(*shown->open(), (WorkOpen{WorkOpen::Kind::story, merged.id, {}}));
    auto *card = qobject_cast<StoryPopout *>(shown->peekCard());
    ASSERT_TRUE(card);
    ASSERT_TRUE(card->head()->popOutButton());
    card->head()->popOutButton()->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].story, merged.id);
    EXPECT_FALSE(shown->peekCard());
}

TEST_F(StoriesPageTest, TheRoutesStoryIsFollowedOnceAndCleared)
{
    const Item first = story("Gift cards");
    const Item second = story("Wish lists");
    WorkRoute &route = WorkRoute::shared();
    route.setStory(first.id);
    auto shown = page();
    ASSERT_TRUE(shown->open());
    EXPECT_EQ(*shown->open(), (WorkOpen{WorkOpen::Kind::story, first.id, {}}));
    EXPECT_FALSE(route.story()) << "taken, the route no longer holds the story";
    EXPECT_TRUE(qobject_cast<StoryPopout *>(shown->peekCard()));

    shown->setOpen(std::nullopt);
    shown->hide();
    shown->show();
    storiesSettle();
    EXPECT_FALSE(shown->open()) << "coming back does not open it again";

    // One set while the page shows is followed at once.
    route.setStory(second.id);
    EXPECT_EQ(*shown->open(), (WorkOpen{WorkOpen::Kind::story, second.id, {}}));
    EXPECT_FALSE(route.story());

    // An unknown story shows no peek, and the route is cleared all the same.
    route.setStory(QUuid::createUuid());
    EXPECT_TRUE(shown->open());
    EXPECT_FALSE(shown->peekCard());
    EXPECT_FALSE(route.story());
}

TEST_F(StoriesPageTest, AStoryPeekOpensItsEpicAtTheStoryAndTheEpicPopsOutAtItsShownSection)
{
    const Epic epic = insert(epicRecord("Checkout"));
    const Item inEpic = story("Pay by card", epic.id);
    auto shown = page();
    shown->setOpen(WorkOpen{WorkOpen::Kind::story, inEpic.id, {}});
    auto *card = qobject_cast<StoryPopout *>(shown->peekCard());
    ASSERT_TRUE(card);
    ASSERT_TRUE(card->epicBar());
    auto *openEpic = card->epicBar()->findChild<QPushButton *>(QStringLiteral("openEpic"));
    ASSERT_TRUE(openEpic);
    openEpic->click();
    storiesSettle();
    const EpicSection atStory = EpicSection::storySection(inEpic.id);
    EXPECT_EQ(*shown->open(), (WorkOpen{WorkOpen::Kind::epic, epic.id, atStory}));
    EXPECT_EQ(shown->section(), atStory);
    auto *window = qobject_cast<EpicWindow *>(shown->peekCard());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->section(), atStory);
    EXPECT_EQ(shown->widePeek().card(), window);

    window->setSection(EpicSection{EpicSection::Kind::settings, std::nullopt});
    ASSERT_TRUE(window->head()->popOutButton());
    window->head()->popOutButton()->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].epic, epic.id);
    EXPECT_EQ(opened[0].section, (EpicSection{EpicSection::Kind::settings, std::nullopt}));
    EXPECT_FALSE(opened[0].story);
    EXPECT_FALSE(shown->peekCard());
}

TEST_F(StoriesPageTest, TheTonightNoteNamesTonightsStoriesInBothPanes)
{
    story("Gift cards", std::nullopt, true);
    story("Wish lists", std::nullopt, true);
    story("Coupons");
    auto shown = page();
    for (LifecycleStoriesPage::Pane pane : {LifecycleStoriesPage::Pane::ready, LifecycleStoriesPage::Pane::history}) {
        shown->setPane(pane);
        storiesSettle();
        auto *note = shown->findChild<QWidget *>(QStringLiteral("storiesTonight"));
        ASSERT_TRUE(note);
        EXPECT_TRUE(note->isVisibleTo(shown.get()));
        EXPECT_EQ(note->toolTip(), QStringLiteral("Tonight's batch: Gift cards; Wish lists"));
        EXPECT_TRUE(note->findChild<QLabel *>()->text().startsWith(QStringLiteral("Tonight \u00b7 2 stories")));
    }
}

TEST_F(StoriesPageTest, TheGroupingIsKeptInTheDefaultsAndTheSectionPagesDrawThePage)
{
    defaults.setValue(QString::fromLatin1(LifecycleStoriesPage::groupingKey), QStringLiteral("status"));
    EXPECT_EQ(page(false)->currentGrouping(), LifecycleStoriesPage::Grouping::status);
    defaults.setValue(QString::fromLatin1(LifecycleStoriesPage::groupingKey), QStringLiteral("stage"));
    auto shown = page(false);
    EXPECT_EQ(shown->currentGrouping(), LifecycleStoriesPage::Grouping::none);
    shown->setGrouping(LifecycleStoriesPage::Grouping::priority);
    EXPECT_EQ(defaults.value(QString::fromLatin1(LifecycleStoriesPage::groupingKey)).toString(),
              QStringLiteral("priority"));

    RecordingDocuments documents;
    WorkspacePageMaker pages = lifecycleSectionPages(documents, {&scenes, &host.services, nullptr, &defaults});
    LifecycleOverviewModel overview(session->services().clock);
    const WorkspaceSnapshot catalog;
    std::unique_ptr<QWidget> made(pages(*session, WorkspaceSection::stories, {overview, catalog}, nullptr));
    EXPECT_TRUE(qobject_cast<LifecycleStoriesPage *>(made.get()));
}

TEST_F(StoriesPageTest, RowsAreListItemsNamedByTheirStoryThatTabReachesAndReturnOpens)
{
    story("Gift cards");
    story("Wish lists");
    auto shown = page();
    QApplication::setActiveWindow(shown.get());
    auto *table = shown->findChild<LifecycleTable *>(QStringLiteral("storiesReady"));
    ASSERT_TRUE(table);
    const std::vector<QWidget *> rows{table->row(0), table->row(1)};
    ASSERT_TRUE(rows.front() && rows.back());
    EXPECT_EQ(listItemNames(rows), (std::set<std::string>{"Gift cards", "Wish lists"}));

    // Tab goes on to the next row, and Return opens its story as a click does.
    ASSERT_EQ(tabTowards(rows.front(), rows.back(), 1), rows.back());
    testing::keyClick(rows.back(), Qt::Key_Return);
    std::vector<QString> folded;
    const auto listed = LifecycleStoriesPage::readyRows(shown->board().snapshot()->outsideEpicEntries(), folded,
                                                        QString(), shown->currentGrouping());
    ASSERT_TRUE(shown->open());
    EXPECT_EQ(*shown->open(), (WorkOpen{WorkOpen::Kind::story, listed[1]->id, {}}));
    EXPECT_EQ(QAccessible::queryAccessibleInterface(rows.back())->text(QAccessible::Name),
              QString::fromStdString(listed[1]->title));
}

// Each cell of a ready row stands centred on the row's height, the
// priority bars too, which are drawn by a cell with no layout to size it.
TEST_F(StoriesPageTest, EveryCellOfARowStandsCentredOnIt)
{
    story("Gift cards");
    auto shown = page();
    QWidget *row = readyRow(*shown, "Gift cards");
    ASSERT_TRUE(row);
    const QList<QWidget *> cells = row->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    ASSERT_GE(cells.size(), 6);
    for (const QWidget *cell : cells) {
        SCOPED_TRACE(cell->metaObject()->className());
        EXPECT_LE(std::abs(cell->geometry().center().y() - row->rect().center().y()), 1);
    }
}

TEST_F(StoriesPageTest, ASearchShowsAgainTheRowsItMadeAndEachOpensTheStoryItShows)
{
    story("Gift cards");
    const Item wishes = story("Wish lists");
    const Item wrap = story("Gift wrap");
    auto shown = page();
    auto *table = shown->findChild<LifecycleTable *>(QStringLiteral("storiesReady"));
    ASSERT_TRUE(table);
    const auto rowOf = [&](const std::string &title) { return readyRow(*shown, title); };
    QWidget *wishRow = rowOf("Wish lists");
    QWidget *wrapRow = rowOf("Gift wrap");
    ASSERT_TRUE(wishRow && wrapRow);

    // The row moves to the top of a narrower list and opens its own story there.
    shown->setQuery(QStringLiteral("wish"));
    storiesSettle();
    EXPECT_EQ(table->row(0), wishRow);
    clickRow(*shown, "Wish lists");
    ASSERT_TRUE(shown->open());
    EXPECT_EQ(shown->open()->id, wishes.id);

    // After a search that hid every row, the whole list comes back with the
    // same rows.
    shown->setQuery(QStringLiteral("no story is called this"));
    storiesSettle();
    EXPECT_EQ(caption(*shown), QStringLiteral("Ready to build \u00b7 0 stories"));
    shown->setQuery(QString());
    storiesSettle();
    EXPECT_EQ(rowOf("Gift wrap"), wrapRow);
    EXPECT_TRUE(wrapRow->isVisible());
    clickRow(*shown, "Gift wrap");
    EXPECT_EQ(shown->open()->id, wrap.id);
}

TEST_F(StoriesPageTest, ANewSnapshotMakesAnewOnlyTheRowOfTheStoryThatChanged)
{
    Item renamed = story("Gift cards");
    story("Wish lists");
    auto shown = page();
    auto *table = shown->findChild<LifecycleTable *>(QStringLiteral("storiesReady"));
    ASSERT_TRUE(table);
    const auto rowOf = [&](const std::string &title) { return readyRow(*shown, title); };
    QWidget *wishes = rowOf("Wish lists");
    QWidget *gifts = rowOf("Gift cards");
    ASSERT_TRUE(wishes && gifts);

    renamed.title = "Gift vouchers";
    runTask(store().update(renamed));
    runTask(shown->board().load(session->record(), session->project()));
    storiesSettle();
    EXPECT_EQ(rowOf("Wish lists"), wishes) << "the unchanged story keeps its row";
    QWidget *vouchers = rowOf("Gift vouchers");
    ASSERT_TRUE(vouchers);
    EXPECT_NE(vouchers, gifts);
    EXPECT_EQ(QAccessible::queryAccessibleInterface(vouchers)->text(QAccessible::Name),
              QStringLiteral("Gift vouchers"));
    EXPECT_TRUE(rowOf("Gift cards") == nullptr);
}

// Counts the tonight notes put on the page's toolbar: the page makes its
// note anew each time it draws.
class NotesMade final : public QObject {
public:
    explicit NotesMade(QWidget &bar) { bar.installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::ChildAdded
            && static_cast<QChildEvent *>(event)->child()->objectName() == QStringLiteral("storiesTonight"))
            ++count;
        return false;
    }
};

TEST_F(StoriesPageTest, EachLoadIsDrawnOnceAndOneThatFindsNothingNewIsNotDrawnAgain)
{
    Item gifts = story("Gift cards", std::nullopt, true);
    auto shown = page();
    QPointer<QWidget> note = shown->findChild<QWidget *>(QStringLiteral("storiesTonight"));
    ASSERT_TRUE(note);
    QWidget *bar = note->parentWidget();
    ASSERT_TRUE(bar);
    NotesMade made(*bar);

    // A load announces its snapshot and then its cleared issue.
    runTask(shown->board().load(session->record(), session->project()));
    storiesSettle();
    EXPECT_EQ(made.count, 0) << "nothing new, nothing drawn";
    EXPECT_EQ(note, shown->findChild<QWidget *>(QStringLiteral("storiesTonight")));

    gifts.title = "Gift vouchers";
    runTask(store().update(gifts));
    runTask(shown->board().load(session->record(), session->project()));
    storiesSettle();
    EXPECT_EQ(made.count, 1) << "a new snapshot is drawn once";
    note = shown->findChild<QWidget *>(QStringLiteral("storiesTonight"));
    ASSERT_TRUE(note);
    EXPECT_EQ(note->toolTip(), QStringLiteral("Tonight's batch: Gift vouchers"));
}

} // namespace
} // namespace quorl::testing
