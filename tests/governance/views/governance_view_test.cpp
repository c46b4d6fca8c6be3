#include "app/app_model_fixture.h"
#include "app/model/app_model.h"
#include "conversations/governance_window_target.h"
#include "conversations/views/conversation_toolbar.h"
#include "core/files/file_access.h"
#include "core/processes/background_work.h"
#include "governance/governance_notifications.h"
#include "governance/views/governance_quick_look.h"
#include "lifecycle/pages/governance/governance_quick_look_layer.h"
#include "lifecycle/pages/governance/governance_view.h"
#include "lifecycle/pages/governance/governance_view_parts.h"
#include "platform/desktop/file_reveal.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_value.h"
#include "platform/watching/project_file_events.h"
#include "registry/registry_library_fixture.h"
#include "registry/views/registry_sign_in_callout.h"
#include "support/user_input.h"
#include "support/views/tab_stops.h"
#include "support/wait_until.h"
#include "widgets/style/reading_tab_order.h"
#include "workspace_kit/workspace_glass_button.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class RecordedReveal final : public FileReveal {
public:
    std::vector<QUrl> shown;
    void reveal(const QUrl &file) override { shown.push_back(file); }
};

std::string patternText(const std::string &name, const std::string &extra = {})
{
    return "---\nname: " + name + "\ndescription: About " + name + "\n" + extra + "---\n\nBody of " + name + ".\n";
}

// The store's listing, begun only once the gate is open.
QCoro::Task<GovernanceListing> gatedListing(std::shared_ptr<bool> gate, std::shared_ptr<int> started, fs::path folder,
                                            GovernanceKind kind)
{
    ++*started;
    while (!*gate) {
        auto pause = runInBackground(std::function<void()>([] {}));
        co_await std::move(pause);
    }
    auto listing = std::make_shared<GovernanceListing>();
    auto listed = runInBackground([folder, kind, listing] { *listing = GovernanceStore(folder, kind).list(); });
    co_await std::move(listed);
    co_return std::move(*listing);
}

// The store's listing, read at once and handed over only once the gate is
// open: a change made meanwhile is not in it.
QCoro::Task<GovernanceListing> heldListing(std::shared_ptr<bool> gate, std::shared_ptr<int> read, fs::path folder,
                                           GovernanceKind kind)
{
    auto listing = std::make_shared<GovernanceListing>();
    auto listed = runInBackground([folder, kind, listing] { *listing = GovernanceStore(folder, kind).list(); });
    co_await std::move(listed);
    ++*read;
    while (!*gate) {
        auto pause = runInBackground(std::function<void()>([] {}));
        co_await std::move(pause);
    }
    co_return std::move(*listing);
}

// The listing, marked once it has landed.
QCoro::Task<GovernanceListing> markedListing(QCoro::Task<GovernanceListing> listing, std::shared_ptr<bool> landed)
{
    GovernanceListing found = co_await std::move(listing);
    *landed = true;
    co_return found;
}

// The width each card had whenever it was drawn.
class GovernanceCardPaints final : public QObject {
public:
    GovernanceCardPaints() { qApp->installEventFilter(this); }
    ~GovernanceCardPaints() override { qApp->removeEventFilter(this); }

    std::vector<std::pair<QPointer<QWidget>, int>> widths;

    bool painted(const QWidget *card) const
    {
        return std::any_of(widths.begin(), widths.end(), [card](const auto &drawn) { return drawn.first == card; });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (event->type() == QEvent::Paint && widget && widget->objectName() == QLatin1String("governancePaperCard"))
            widths.emplace_back(widget, widget->width());
        return QObject::eventFilter(watched, event);
    }
};

class GovernanceViewTest : public RegistryLibraryTest {
protected:
    AppModelFixture app;
    std::unique_ptr<AppModel> model;
    SceneRegistry scenes;
    std::vector<GovernanceWindowTarget> opened;
    std::vector<QString> imports;
    std::shared_ptr<RecordedReveal> reveal = std::make_shared<RecordedReveal>();
    std::vector<std::string> heard;
    NotificationHub::Subscription saved =
        hub.subscribe(governanceSavedNotification, [this](QObject *) { heard.push_back("saved"); });
    NotificationHub::Subscription moved =
        hub.subscribe(governanceMovedNotification, [this](QObject *) { heard.push_back("moved"); });

    void SetUp() override
    {
        RegistryLibraryTest::SetUp();
        if (IsSkipped())
            return;
        fs::create_directories(project / ".quorl/patterns");
        fs::create_directories(project / "docs");
        project = fs::canonical(project);
        model = app.makeRoot();
        declareRecordingScene(QStringLiteral("governance"), [this](const QVariant &value) {
            opened.push_back(value.value<GovernanceWindowTarget>());
        });
        declareRecordingScene(QStringLiteral("pattern-import"), [this](const QVariant &) {
            imports.push_back(QStringLiteral("import"));
        });
    }

    void declareRecordingScene(const QString &id, std::function<void(const QVariant &)> record)
    {
        Scene scene;
        scene.id = id;
        scene.content = [record](const std::optional<WindowValue> &value) -> QWidget * {
            if (value)
                record(value->value);
            return new QWidget;
        };
        scenes.declare(std::move(scene));
    }

    // A page as it is made, before it shows.
    std::unique_ptr<GovernanceView> madePage(GovernanceKind kind, GovernanceView::Lister lister = {})
    {
        return std::make_unique<GovernanceView>(*model, project, kind, [] {},
                                                GovernanceView::Services{hub, clock, *library, updates, &scenes,
                                                                         reveal, std::move(lister)});
    }

    std::unique_ptr<GovernanceView> page(GovernanceKind kind, GovernanceView::Lister lister = {})
    {
        auto made = madePage(kind, std::move(lister));
        made->resize(1000, 700);
        made->show();
        EXPECT_TRUE(testing::waitForWindowExposed(made.get()));
        settle(*made);
        return made;
    }

    static void settle(GovernanceView &view)
    {
        EXPECT_TRUE(waitUntil([&] { return !view.loading(); }));
    }

    // The cards once the page has made one for each item it shows: past
    // the first, they are made a batch per turn of the event loop, and a
    // loaded machine may make only one in a batch's share of a frame.
    static std::size_t madeCards(GovernanceView &view)
    {
        EXPECT_TRUE(waitUntil([&] { return view.cards().size() == view.collection().filtered().size(); }));
        return view.cards().size();
    }

    void write(const fs::path &relative, const std::string &text) const
    {
        writeFileAtomically(project / relative, text);
    }

    static std::vector<std::string> names(const std::vector<GovernanceItem> &items)
    {
        std::vector<std::string> found;
        for (const GovernanceItem &item : items)
            found.push_back(item.name);
        return found;
    }

    // The shown widget of the name; a part being replaced is hidden first,
    // and one just added shows on the next turn of the loop.
    template<typename T>
    static T *shownChild(const GovernanceView &view, const QString &name)
    {
        QCoreApplication::processEvents();
        for (T *found : view.findChildren<T *>(name))
            if (found->isVisibleTo(&view))
                return found;
        return nullptr;
    }

    static GovernanceItem itemNamed(const GovernanceView &view, const std::string &name)
    {
        for (const GovernanceItem &item : view.listing()->items)
            if (item.name == name)
                return item;
        ADD_FAILURE() << "no item " << name;
        return {};
    }

    // The file-change events come after the watcher's quiet window, which
    // follows the manual clock.
    bool waitWithClock(const std::function<bool()> &condition)
    {
        return waitUntil([&] {
            clock.advance(400ms);
            return condition();
        });
    }
};

TEST(GovernanceViewText, WordsFollowTheCountsAndTheFilter)
{
    EXPECT_EQ(GovernanceViewText::matchNote(1), QStringLiteral("1 match"));
    EXPECT_EQ(GovernanceViewText::matchNote(0), QStringLiteral("0 matches"));
    EXPECT_EQ(GovernanceViewText::unreadableTitle(1), QStringLiteral("1 files could not be read"));
    struct Case {
        GovernanceKind kind;
        bool loading;
        bool filter;
        QString title;
        QString description;
        QString button;
    };
    const Case cases[] = {
        {GovernanceKind::patterns, false, false, QStringLiteral("No reusable patterns yet"),
         QStringLiteral("Portable ways of building, reusable across projects."),
         QStringLiteral("Create first pattern")},
        {GovernanceKind::principles, false, false, QStringLiteral("No project principles yet"),
         QStringLiteral("The ideas and conventions this project holds true."),
         QStringLiteral("Create first principle")},
        {GovernanceKind::principles, false, true, QStringLiteral("No matching principles"),
         QStringLiteral("Try another search or sync status."), QStringLiteral("Clear filters")},
        {GovernanceKind::patterns, true, true, QStringLiteral("Loading…"),
         QStringLiteral("Try another search or sync status."), QStringLiteral("Clear filters")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GovernanceViewText::emptyTitle(c.kind, c.loading, c.filter), c.title);
        EXPECT_EQ(GovernanceViewText::emptyDescription(c.kind, c.filter), c.description);
        EXPECT_EQ(GovernanceViewText::emptyButton(c.kind, c.filter), c.button);
    }
}

TEST(GovernanceViewText, TheQuickLookKeepsWithinThePage)
{
    struct Case {
        QSize page;
        QSize frame;
    };
    const Case cases[] = {
        {{700, 600}, {652, 560}},
        {{700, 300}, {652, 300}},
        {{1200, 800}, {860, 760}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GovernanceViewText::quickLookSize(c.page), c.frame) << c.page.width() << "x" << c.page.height();
}

TEST(GovernanceViewText, RemovalNamesTheRegistryCopyOnlyForALinkedPattern)
{
    GovernanceItem item;
    item.name = "Errors";
    EXPECT_EQ(GovernanceViewText::removalTitle(item), QStringLiteral("Remove “Errors” from this project?"));
    EXPECT_EQ(GovernanceViewText::removalMessage(item),
              QStringLiteral("The file moves to the Trash. You can restore it from the file manager."));
    item.registryID = "p1";
    EXPECT_EQ(GovernanceViewText::removalMessage(item),
              QStringLiteral("The file moves to the Trash. Its registry copy stays, so it can be imported again."));
}

TEST(GovernanceSyncSummary, ChipsInTheirOrderOrTheAllClear)
{
    using S = PatternSyncState;
    struct Case {
        const char *name;
        std::vector<S> states;
        std::vector<std::pair<S, long long>> chips;
        bool upToDate;
    };
    const Case cases[] = {
        {"no items", {}, {}, false},
        {"three synced", {S::synced, S::synced, S::synced}, {}, true},
        {"one unchecked among synced", {S::synced, S::unchecked, S::synced, S::synced}, {}, false},
        {"one not published", {S::local}, {{S::local, 1}}, false},
        {"fixed order",
         {S::local, S::modified, S::update, S::conflict, S::local, S::synced},
         {{S::conflict, 1}, {S::update, 1}, {S::modified, 1}, {S::local, 2}},
         false},
    };
    for (const Case &c : cases) {
        const GovernanceSyncSummary summary = GovernanceSyncSummary::of(c.states);
        EXPECT_EQ(summary.chips, c.chips) << c.name;
        EXPECT_EQ(summary.upToDate, c.upToDate) << c.name;
    }
}

TEST_F(GovernanceViewTest, AFileWrittenFromOutsideAppearsAfterTheFileEvent)
{
    auto view = page(GovernanceKind::patterns);
    ASSERT_TRUE(view->listing());
    EXPECT_TRUE(view->starting());
    EXPECT_EQ(view->footerName().text(), QStringLiteral("patterns"));
    write(".quorl/patterns/errors.md", patternText("Errors"));
    ASSERT_TRUE(waitWithClock([&] { return view->cards().size() == 1; }));
    EXPECT_FALSE(view->starting());
    EXPECT_EQ(names(view->listing()->items), std::vector<std::string>{"Errors"});
}

TEST_F(GovernanceViewTest, AnotherProjectsFileEventsCauseNoListing)
{
    auto view = page(GovernanceKind::principles);
    const int listings = view->listings();
    hub.postPath(ProjectFileEvents::changedNotification, project.parent_path() / "other");
    QCoreApplication::processEvents();
    EXPECT_EQ(view->listings(), listings);
    hub.postPath(ProjectFileEvents::changedNotification, project);
    EXPECT_TRUE(waitUntil([&] { return view->listings() == listings + 1 && !view->loading(); }));
}

// A burst of files that lasts longer than the watcher's quiet window asks
// for refreshes while a listing runs that has read the folder before the
// burst's last files; the page must still end showing every file, with no
// event after the burst.
TEST_F(GovernanceViewTest, RefreshesAskedForWhileOneRunsAreReadByOneMoreListingOnceItEnds)
{
    auto gate = std::make_shared<bool>(true);
    auto read = std::make_shared<int>(0);
    auto view = page(GovernanceKind::principles, [gate, read](fs::path folder, GovernanceKind kind) {
        return heldListing(gate, read, std::move(folder), kind);
    });
    const int before = view->listings();
    const int readBefore = *read;
    write("docs/plain.md", patternText("Plain"));
    *gate = false;
    hub.post(governanceSavedNotification, nullptr);
    ASSERT_TRUE(view->loading());
    ASSERT_TRUE(waitUntil([&] { return *read == readBefore + 1; }));
    write("docs/short.md", patternText("Short"));
    hub.post(governanceSavedNotification, nullptr);
    hub.postPath(ProjectFileEvents::changedNotification, project);
    hub.postPath(ProjectFileEvents::changedNotification, project);
    EXPECT_EQ(view->listings(), before + 1);
    *gate = true;
    ASSERT_TRUE(waitUntil([&] { return view->listings() == before + 2 && !view->loading(); }));
    EXPECT_EQ(*read, readBefore + 2);
    EXPECT_EQ(names(view->listing()->items), (std::vector<std::string>{"Plain", "Short"}));
    EXPECT_EQ(view->cards().size(), 2u);
}

// The project folder moved away under the page read as a library with no
// patterns, with the offer to write the first one.
TEST_F(GovernanceViewTest, AProjectFolderThatWentIsSaidAndTheLastListingStays)
{
    write(".quorl/patterns/money.md", patternText("Money"));
    auto view = page(GovernanceKind::patterns);
    ASSERT_EQ(names(view->listing()->items), std::vector<std::string>{"Money"});
    const fs::path moved = project.parent_path() / "moved";
    fs::rename(project, moved);
    hub.postPath(ProjectFileEvents::changedNotification, project);
    ASSERT_TRUE(waitUntil([&] { return view->error().has_value() && !view->loading(); }));
    EXPECT_EQ(*view->error(), "The project folder " + project.string()
                                  + " is gone: it was moved or deleted while its window was open. Put it back, "
                                    "or close this window.");
    EXPECT_EQ(shownChild<QLabel>(*view, QStringLiteral("libraryError"))->text().toStdString(), *view->error());
    EXPECT_EQ(names(view->listing()->items), std::vector<std::string>{"Money"});
    fs::rename(moved, project);
    hub.postPath(ProjectFileEvents::changedNotification, project);
    ASSERT_TRUE(waitUntil([&] { return !view->error() && !view->loading(); }));
    EXPECT_EQ(names(view->listing()->items), std::vector<std::string>{"Money"});
}

// A library that could not be read at all has no listing to keep: under
// its sentence the page offered to write the first pattern, as if it had
// none.
TEST_F(GovernanceViewTest, ALibraryNeverReadOffersNoFirstPatternUnderItsError)
{
    fs::remove_all(project / ".quorl");
    write(".quorl", "not a folder");
    auto view = page(GovernanceKind::patterns);
    ASSERT_TRUE(waitUntil([&] { return view->error().has_value() && !view->loading(); }));
    settle(*view);
    EXPECT_EQ(shownChild<QLabel>(*view, QStringLiteral("libraryError"))->text().toStdString(), *view->error());
    for (const QWidget *empty : view->findChildren<QWidget *>(QStringLiteral("libraryEmpty")))
        EXPECT_FALSE(empty->isVisible()) << "the empty library's offer shows under the error";
}

TEST_F(GovernanceViewTest, TheSelectionFollowsARenameAndClosesWhenTheFileGoes)
{
    write(".quorl/patterns/errors.md", patternText("Errors"));
    auto view = page(GovernanceKind::patterns);
    const GovernanceItem errors = itemNamed(*view, "Errors");
    view->cardClicked(errors, Qt::NoModifier);
    ASSERT_TRUE(view->selected());
    const GovernanceItem renamed = store.rename(errors, "Failures");
    updates.record(renamed, errors.url, store);
    ASSERT_TRUE(view->selected());
    EXPECT_EQ(view->selected()->url, renamed.url);
    settle(*view);
    EXPECT_EQ(view->selected()->name, "Failures");
    updates.record(std::nullopt, renamed.url, store);
    EXPECT_FALSE(view->selected());
}

TEST_F(GovernanceViewTest, AnUnreadableFileIsCountedWithAPluralNoun)
{
    write("docs/plain.md", patternText("Plain"));
    write("docs/broken.md", "---\nname: [unclosed\n---\nBody.\n");
    auto view = page(GovernanceKind::principles);
    EXPECT_TRUE(view->issues().isVisibleTo(view.get()));
    EXPECT_EQ(view->issues().title().text(), QStringLiteral("1 files could not be read"));
    EXPECT_FALSE(view->issues().details().isVisibleTo(view.get()));
    view->issues().setOpen(true);
    EXPECT_TRUE(view->issues().details().text().contains(QStringLiteral("broken.md")));
    EXPECT_EQ(madeCards(*view), 1u);
}

TEST_F(GovernanceViewTest, PrinciplesStandInFolderGroupsAndStepInCardOrder)
{
    write("docs/top.md", patternText("Top"));
    write("docs/b/bee.md", patternText("Bee"));
    write("docs/A/ant.md", patternText("Ant"));
    write("docs/a10/ten.md", patternText("Ten"));
    write("docs/a9/nine.md", patternText("Nine"));
    auto view = page(GovernanceKind::principles);
    // A section added to the page shows on the next turn of the loop.
    const auto shownHeaders = [&] {
        QStringList headers;
        for (QLabel *label : view->findChildren<QLabel *>(QStringLiteral("groupName")))
            if (label->isVisibleTo(view.get()))
                headers << label->text();
        return headers;
    };
    EXPECT_TRUE(waitUntil([&] { return shownHeaders().size() == 5; }));
    EXPECT_EQ(shownHeaders(), (QStringList{QStringLiteral("Project root"), QStringLiteral("A"), QStringLiteral("a9"),
                                    QStringLiteral("a10"), QStringLiteral("b")}));
    EXPECT_EQ(names(view->collection().ordered()), (std::vector<std::string>{"Top", "Ant", "Nine", "Ten", "Bee"}));

    view->select(itemNamed(*view, "Top"));
    EXPECT_FALSE(view->adjacent(-1));
    ASSERT_TRUE(view->adjacent(1));
    view->adjacent(1)();
    EXPECT_EQ(view->selected()->name, "Ant");
    view->select(itemNamed(*view, "Bee"));
    EXPECT_FALSE(view->adjacent(1));
    EXPECT_TRUE(view->adjacent(-1));
    // With one card shown there is nowhere to step.
    view->setQuery(QStringLiteral("Bee"));
    EXPECT_FALSE(view->adjacent(1));
    EXPECT_FALSE(view->adjacent(-1));
}

TEST_F(GovernanceViewTest, ASearchOfSpacesCountsAsAFilterAndMatchesEverything)
{
    write("docs/plain.md", patternText("Plain"));
    write("docs/short.md", patternText("Short"));
    auto view = page(GovernanceKind::principles);
    EXPECT_EQ(shownChild<QWidget>(*view, QStringLiteral("matchNote")), nullptr);
    view->setQuery(QStringLiteral("  "));
    EXPECT_TRUE(view->hasFilter());
    QWidget *note = shownChild<QWidget>(*view, QStringLiteral("matchNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->findChild<QLabel *>()->text(), QStringLiteral("2 matches"));
    view->setQuery(QStringLiteral("nothing like it"));
    EXPECT_TRUE(view->cards().empty());
    auto *clear = shownChild<QPushButton>(*view, QStringLiteral("emptyAction"));
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->text(), QStringLiteral("Clear filters"));
    clear->click();
    EXPECT_FALSE(view->hasFilter());
    EXPECT_EQ(madeCards(*view), 2u);
}

TEST_F(GovernanceViewTest, TheSummaryFollowsTheRegistryAndAChipNarrowsThePage)
{
    answer("GET /patterns/p1", JSONValue::makeObject({{"body", patternJSON("p1", 1, "Body of Errors.")}}));
    write(".quorl/patterns/errors.md",
          "---\nname: Errors\nregistryId: p1\nversion: 1\n---\n\nBody of Errors.\n");
    auto view = page(GovernanceKind::patterns);
    ASSERT_EQ(view->listing()->items.size(), 1u);
    EXPECT_EQ(view->syncState(view->listing()->items.front()), PatternSyncState::synced);
    EXPECT_NE(shownChild<QLabel>(*view, QStringLiteral("upToDate")), nullptr);

    // One unchecked pattern among the synced hides the all-clear.
    write(".quorl/patterns/loose.md", "---\nname: Loose\nregistryId: p2\n---\n\nLoose.\n");
    write(".quorl/patterns/fresh.md", patternText("Fresh"));
    write(".quorl/patterns/more.md", patternText("More"));
    hub.postPath(ProjectFileEvents::changedNotification, project);
    settle(*view);
    auto shownChips = [&] {
        QCoreApplication::processEvents();
        QStringList texts;
        for (QAbstractButton *chip : view->content()->findChildren<QAbstractButton *>(QStringLiteral("syncChip")))
            if (chip->isVisibleTo(view.get()))
                texts << chip->text();
        return texts;
    };
    EXPECT_EQ(shownChips(), QStringList{QStringLiteral("2 not published")});

    auto chip = [&] {
        QCoreApplication::processEvents();
        for (QAbstractButton *found : view->content()->findChildren<QAbstractButton *>(QStringLiteral("syncChip")))
            if (found->isVisibleTo(view.get()))
                return found;
        return static_cast<QAbstractButton *>(nullptr);
    };
    chip()->click();
    EXPECT_EQ(view->syncFilter(), PatternSyncState::local);
    EXPECT_EQ(names(view->collection().filtered()), (std::vector<std::string>{"Fresh", "More"}));
    EXPECT_EQ(madeCards(*view), 2u);
    chip()->click();
    EXPECT_FALSE(view->syncFilter());
    EXPECT_EQ(madeCards(*view), 4u);
}

TEST_F(GovernanceViewTest, ARefreshThatFindsTheSameFilesKeepsTheHeroAndTheSummary)
{
    write(".quorl/patterns/errors.md", patternText("Errors"));
    auto view = page(GovernanceKind::patterns);
    QPointer<QWidget> hero = shownChild<QWidget>(*view, QStringLiteral("governanceHero"));
    QPointer<QWidget> summary = shownChild<QWidget>(*view, QStringLiteral("syncSummary"));
    ASSERT_TRUE(hero);
    ASSERT_TRUE(summary);
    auto heroText = [&](const char *name) {
        auto *label = hero ? hero->findChild<QLabel *>(QString::fromLatin1(name)) : nullptr;
        return label && label->isVisibleTo(view.get()) ? label->text() : QString();
    };
    EXPECT_EQ(heroText("heroCount"), QStringLiteral("1"));
    EXPECT_EQ(heroText("heroNoun"), QStringLiteral("pattern"));
    const int listings = view->listings();
    hub.postPath(ProjectFileEvents::changedNotification, project);
    ASSERT_TRUE(waitUntil([&] { return view->listings() > listings && !view->loading(); }));
    EXPECT_EQ(shownChild<QWidget>(*view, QStringLiteral("governanceHero")), hero.data());
    EXPECT_EQ(shownChild<QWidget>(*view, QStringLiteral("syncSummary")), summary.data());

    // A new file changes the count and the summary, and both follow: the
    // hero shown all along now tells the new count.
    write(".quorl/patterns/loose.md", patternText("Loose"));
    hub.postPath(ProjectFileEvents::changedNotification, project);
    ASSERT_TRUE(waitUntil([&] { return view->listing() && view->listing()->items.size() == 2 && !view->loading(); }));
    EXPECT_EQ(shownChild<QWidget>(*view, QStringLiteral("governanceHero")), hero.data());
    EXPECT_EQ(heroText("heroCount"), QStringLiteral("2"));
    EXPECT_EQ(heroText("heroNoun"), QStringLiteral("patterns"));
    QStringList chips;
    for (QAbstractButton *chip : view->content()->findChildren<QAbstractButton *>(QStringLiteral("syncChip")))
        if (chip->isVisibleTo(view.get()))
            chips << chip->text();
    EXPECT_EQ(chips, QStringList{QStringLiteral("2 not published")});
}

// A page reads its folder as it shows: the loading state it is made with
// is the one it shows while the listing runs, not an idle one made and
// thrown away in the same turn.
TEST_F(GovernanceViewTest, APageIsMadeLoadingAndKeepsThatStateUntilItsFirstListingLands)
{
    write(".quorl/patterns/errors.md", patternText("Errors"));
    auto gate = std::make_shared<bool>(false);
    auto started = std::make_shared<int>(0);
    const std::unique_ptr<GovernanceView> made
        = madePage(GovernanceKind::patterns, [gate, started](fs::path folder, GovernanceKind kind) {
              return gatedListing(gate, started, std::move(folder), kind);
          });
    GovernanceView &view = *made;
    const QPointer<QWidget> empty = view.findChild<QWidget *>(QStringLiteral("libraryEmpty"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->findChild<QLabel *>(QStringLiteral("emptyTitle"))->text(), QStringLiteral("Loading…"));

    view.resize(1000, 700);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return *started == 1; }));
    EXPECT_TRUE(view.loading());
    EXPECT_EQ(shownChild<QWidget>(view, QStringLiteral("libraryEmpty")), empty.data());

    *gate = true;
    settle(view);
    EXPECT_EQ(madeCards(view), 1u);
    EXPECT_EQ(shownChild<QWidget>(view, QStringLiteral("libraryEmpty")), nullptr);
}

// A page closed while its listing runs is not reached when the listing
// lands: the sanitizers fail a read of the page after it went.
TEST_F(GovernanceViewTest, APageClosedWhileItsListingRunsIsLeftAloneWhenTheListingLands)
{
    write(".quorl/patterns/errors.md", patternText("Errors"));
    auto gate = std::make_shared<bool>(false);
    auto started = std::make_shared<int>(0);
    auto landed = std::make_shared<bool>(false);
    std::unique_ptr<GovernanceView> made
        = madePage(GovernanceKind::patterns, [gate, started, landed](fs::path folder, GovernanceKind kind) {
              return markedListing(gatedListing(gate, started, std::move(folder), kind), landed);
          });
    made->resize(1000, 700);
    made->show();
    ASSERT_TRUE(waitUntil([&] { return *started == 1; }));
    made.reset();
    *gate = true;
    EXPECT_TRUE(waitUntil([&] { return *landed; }));
}

// The sign-in callout stands above a library that holds documents: a page
// still loading, or over an empty library, makes none, and the one made
// when documents land stands below the hero, before the summary and the
// cards, and is reached by Tab before the cards.
TEST_F(GovernanceViewTest, TheSignInCalloutIsMadeOnlyOnceDocumentsLandAndStandsBelowTheHero)
{
    {
        auto empty = page(GovernanceKind::patterns);
        ASSERT_TRUE(empty->starting());
        EXPECT_EQ(empty->findChild<QWidget *>(QStringLiteral("registrySignInCallout")), nullptr);
    }

    write(".quorl/patterns/errors.md", patternText("Errors"));
    auto gate = std::make_shared<bool>(false);
    auto started = std::make_shared<int>(0);
    const std::unique_ptr<GovernanceView> made
        = madePage(GovernanceKind::patterns, [gate, started](fs::path folder, GovernanceKind kind) {
              return gatedListing(gate, started, std::move(folder), kind);
          });
    GovernanceView &view = *made;
    view.resize(1000, 700);
    view.show();
    ASSERT_TRUE(waitUntil([&] { return *started == 1; }));
    EXPECT_EQ(view.findChild<QWidget *>(QStringLiteral("registrySignInCallout")), nullptr);

    *gate = true;
    settle(view);
    ASSERT_EQ(madeCards(view), 1u);
    QWidget *callout = shownChild<QWidget>(view, QStringLiteral("registrySignInCallout"));
    QWidget *hero = shownChild<QWidget>(view, QStringLiteral("governanceHero"));
    QWidget *summary = shownChild<QWidget>(view, QStringLiteral("syncSummary"));
    ASSERT_TRUE(callout && hero && summary);
    const auto top = [&](QWidget *widget) { return widget->mapTo(view.content(), QPoint()).y(); };
    EXPECT_GE(top(callout), top(hero) + hero->height());
    EXPECT_LE(top(callout) + callout->height(), top(summary));

    QWidget *signIn = static_cast<RegistrySignInCallout *>(callout)->signInButton();
    ASSERT_TRUE(signIn->isVisibleTo(&view));
    QWidget *card = view.cards().front();
    std::vector<QWidget *> order;
    for (QWidget *widget = view.nextInFocusChain(); widget && widget != &view; widget = widget->nextInFocusChain())
        if (widget == signIn || widget == card)
            order.push_back(widget);
    EXPECT_EQ(order, (std::vector<QWidget *>{signIn, card}));
}

TEST_F(GovernanceViewTest, RemovalMovesTheFileToTheTrashAndAnnouncesIt)
{
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    fs::create_directories(root / "data");
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString((root / "data").string()));
    // The Trash of the test's own data folder.
    write(".quorl/patterns/errors.md", patternText("Errors"));
    write(".quorl/patterns/money.md", patternText("Money"));
    auto view = page(GovernanceKind::patterns);
    const GovernanceItem errors = itemNamed(*view, "Errors");
    view->select(errors);
    QMessageBox *box = view->confirmRemoval(errors);
    EXPECT_EQ(box->text(), QStringLiteral("Remove “Errors” from this project?"));
    QAbstractButton *trash = nullptr;
    for (QAbstractButton *button : box->buttons())
        if (button->text() == QStringLiteral("Move to Trash"))
            trash = button;
    ASSERT_NE(trash, nullptr);
    heard.clear();
    trash->click();
    ASSERT_TRUE(waitUntil([&] { return !heard.empty() && !view->loading(); }));
    settle(*view);
    EXPECT_EQ(heard, (std::vector<std::string>{"moved", "saved"}));
    EXPECT_FALSE(fs::exists(errors.url));
    EXPECT_TRUE(fs::exists(root / "data/Trash/files/errors.md"));
    EXPECT_FALSE(view->selected());
    EXPECT_EQ(names(view->listing()->items), std::vector<std::string>{"Money"});

    // A file changed since it was read is not moved: the card stays, and
    // why shows.
    const GovernanceItem money = itemNamed(*view, "Money");
    writeFileAtomically(money.url, patternText("Money", "match: Prices\n"));
    heard.clear();
    view->remove(money);
    ASSERT_TRUE(waitUntil([&] { return view->error().has_value(); }));
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(madeCards(*view), 1u);
    auto *line = view->findChild<QLabel *>(QStringLiteral("libraryError"));
    EXPECT_TRUE(line->isVisibleTo(view.get()));
    EXPECT_EQ(line->text().toStdString(), *view->error());
    EXPECT_EQ(*view->error(), "This file changed on disk. Reload and review it before continuing.");
    EXPECT_TRUE(fs::exists(money.url));
    if (oldData.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldData);
}

TEST_F(GovernanceViewTest, CardClicksAndTheMenuOpenTheRightThings)
{
    write(".quorl/patterns/errors.md", patternText("Errors"));
    auto view = page(GovernanceKind::patterns);
    const GovernanceItem errors = itemNamed(*view, "Errors");
    ASSERT_EQ(madeCards(*view), 1u);
    testing::mouseClick(view->cards().front(), Qt::LeftButton, Qt::ControlModifier);
    EXPECT_FALSE(view->selected());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front(), (GovernanceWindowTarget{project, GovernanceKind::patterns, errors.url}));
    testing::mouseClick(view->cards().front(), Qt::LeftButton);
    ASSERT_TRUE(view->selected());
    EXPECT_EQ(view->selected()->url, errors.url);

    QMenu menu;
    view->fillCardMenu(menu, errors);
    QStringList titles;
    for (QAction *action : menu.actions())
        titles << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Quick Look"), QStringLiteral("Edit in Window"),
                                   QStringLiteral("Reveal in the file manager"), QStringLiteral("-"),
                                   QStringLiteral("Remove from Project…")}));
    menu.actions()[1]->trigger();
    EXPECT_FALSE(view->selected());
    // The same target again raises the open window.
    EXPECT_EQ(scenes.windows(QStringLiteral("governance")).size(), 1u);
    menu.actions()[2]->trigger();
    ASSERT_EQ(reveal->shown.size(), 1u);
    EXPECT_EQ(reveal->shown.front().toLocalFile().toStdString(), errors.url.string());

    view->openImport();
    EXPECT_EQ(imports.size(), 1u);
}

TEST_F(GovernanceViewTest, AClickOpensTheQuickLookOverThePageAndItStepsInCardOrder)
{
    write(".quorl/patterns/errors.md", patternText("Errors"));
    write(".quorl/patterns/money.md", patternText("Money"));
    auto view = page(GovernanceKind::patterns);
    view->resize(900, 600);
    ASSERT_EQ(madeCards(*view), 2u);
    testing::mouseClick(view->cards().front(), Qt::LeftButton);
    ASSERT_NE(view->quickLook(), nullptr);
    EXPECT_EQ(view->quickLook()->item().name, "Errors");
    EXPECT_FALSE(view->toolbarRow()->isEnabled());
    EXPECT_EQ(view->quickLookLayer()->frame()->size(), QSize(852, 560));
    EXPECT_EQ(view->quickLookLayer()->frame()->geometry().bottom(), 600 - 16 - 1);
    EXPECT_FALSE(view->quickLook()->previousButton().isEnabled());
    ASSERT_TRUE(view->quickLook()->nextButton().isEnabled());
    view->quickLook()->nextButton().click();
    ASSERT_NE(view->quickLook(), nullptr);
    EXPECT_EQ(view->quickLook()->item().name, "Money");
    EXPECT_TRUE(view->quickLook()->previousButton().isEnabled());
    EXPECT_FALSE(view->quickLook()->nextButton().isEnabled());

    // Escape, a click on the scrim and Edit each close it.
    testing::keyClick(view->quickLookLayer(), Qt::Key_Escape);
    EXPECT_EQ(view->quickLook(), nullptr);
    EXPECT_TRUE(view->toolbarRow()->isEnabled());
    view->select(itemNamed(*view, "Errors"));
    testing::mouseClick(view->quickLookLayer(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
    EXPECT_EQ(view->quickLook(), nullptr);
    view->select(itemNamed(*view, "Errors"));
    view->quickLook()->editAction().click();
    EXPECT_EQ(view->quickLook(), nullptr);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().file, itemNamed(*view, "Errors").url);
}

// Tab and Shift+Tab go round the quick look and never on to the page
// behind its scrim, where Escape would no longer reach it: after any number
// of either, Escape closes it and the focus is back on the card it was
// opened from.
TEST_F(GovernanceViewTest, TheKeyboardStaysInTheQuickLookAndEscapeClosesItAfterAnyTab)
{
    write(".quorl/patterns/errors.md", patternText("Errors"));
    write(".quorl/patterns/money.md", patternText("Money"));
    auto view = page(GovernanceKind::patterns);
    view->activateWindow();
    ASSERT_TRUE(testing::waitForWindowActive(view.get()));
    ASSERT_EQ(madeCards(*view), 2u);
    QWidget *card = view->cards().front();
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
        for (int presses = 1; presses <= 8; ++presses) {
            SCOPED_TRACE((key == Qt::Key_Tab ? "Tab " : "Shift+Tab ") + std::to_string(presses));
            card->setFocus(Qt::TabFocusReason);
            view->select(itemNamed(*view, "Errors"));
            ASSERT_NE(view->quickLookLayer(), nullptr);
            for (int press = 0; press < presses; ++press) {
                testing::keyClick(QApplication::focusWidget(), key,
                                  key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
                ASSERT_TRUE(view->quickLookLayer()->isAncestorOf(QApplication::focusWidget()))
                    << "the focus left for " << QApplication::focusWidget()->objectName().toStdString();
            }
            testing::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            ASSERT_EQ(view->quickLook(), nullptr) << "Escape did not close it";
            EXPECT_EQ(QApplication::focusWidget(), card) << QApplication::focusWidget()->objectName().toStdString();
        }
    }
}

TEST_F(GovernanceViewTest, ANewDocumentOpensItsWindowAndSendsItsFirstTurn)
{
    auto view = page(GovernanceKind::principles);
    GovernanceDraft draft;
    draft.name = "Plain words";
    const GovernanceItem item = GovernanceStore(project, GovernanceKind::principles).save(draft, std::nullopt);
    view->created(item, "Say it plainly.");
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened.front().file, item.url);
    ASSERT_EQ(app.client.dispatches.size(), 1u);
    EXPECT_NE(app.client.dispatches.front().request.text.find("Say it plainly."), std::string::npos);
    EXPECT_FALSE(view->error());
}

TEST_F(GovernanceViewTest, ANewDocumentWhoseConversationCannotOpenSaysWhy)
{
    model.reset();
    // A folder where the list's file belongs: nothing can open it.
    std::filesystem::remove(app.state / "quorl.sqlite");
    std::filesystem::create_directories(app.state / "quorl.sqlite");
    model = app.makeRoot();
    auto view = page(GovernanceKind::patterns);
    GovernanceDraft draft;
    draft.name = "Money";
    const GovernanceItem item = store.save(draft, std::nullopt);
    view->created(item, "Whole cents.");
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(view->error(), "Native conversation storage is unavailable.");
}

TEST_F(GovernanceViewTest, TwoThousandPatternsAreListedWithOnlyTheCardsNearTheViewMade)
{
    for (int index = 0; index < 2000; ++index)
        std::ofstream(project / (".quorl/patterns/p" + std::to_string(index) + ".md"))
            << patternText("Pattern " + std::to_string(index));
    int ticks = 0;
    QTimer ticking;
    ticking.setInterval(5);
    QObject::connect(&ticking, &QTimer::timeout, [&] { ++ticks; });
    ticking.start();
    QElapsedTimer elapsed;
    elapsed.start();
    auto view = std::make_unique<GovernanceView>(*model, project, GovernanceKind::patterns, [] {},
                                                 GovernanceView::Services{hub, clock, *library, updates, &scenes});
    view->resize(1000, 700);
    view->show();
    ASSERT_TRUE(waitUntil([&] { return !view->cards().empty(); }, 60s));
    const qint64 firstCard = elapsed.elapsed();
    const int ticksWhileListing = ticks;
    ASSERT_TRUE(waitUntil([&] { return !view->loading(); }, 60s));
    std::printf("first card after %lld ms\n", static_cast<long long>(firstCard));
    EXPECT_EQ(view->collection().filtered().size(), 2000u);
    // Only the cards in and near the view are made.
    EXPECT_LT(view->cards().size(), 200u);
    EXPECT_GT(ticksWhileListing, 0);
}

TEST_F(GovernanceViewTest, ALibraryPastTheViewIsDrawnOnlyAtTheWidthBesideItsScrollBar)
{
    // More cards than the page shows: the scroll bar comes with them.
    for (int index = 0; index < 60; ++index)
        write(".quorl/patterns/p" + std::to_string(index) + ".md", patternText("Pattern " + std::to_string(index)));
    GovernanceCardPaints paints;
    auto view = std::make_unique<GovernanceView>(*model, project, GovernanceKind::patterns, [] {},
                                                 GovernanceView::Services{hub, clock, *library, updates, &scenes});
    view->resize(1000, 700);
    view->show();
    auto *scroll = view->findChild<QScrollArea *>(QStringLiteral("libraryScroll"));
    ASSERT_TRUE(scroll);
    ASSERT_TRUE(waitUntil([&] {
        return !view->loading() && scroll->verticalScrollBar()->isVisible() && !view->cards().empty()
            && paints.painted(view->cards().front());
    }));
    const int width = view->cards().front()->width();
    ASSERT_GT(width, 0);
    // A card drawn across the whole page first, before the bar narrowed
    // it, is drawn again: each card is drawn at its one width only.
    for (const auto &[card, drawn] : paints.widths)
        if (card)
            EXPECT_EQ(drawn, card->width());
}

// The library's column scrolls under the page's bar and is no stop of its
// own, which would show no focus and do nothing with the keys: Tab goes
// from the bar's last control to the hero's first, and on through the
// controls of the column without resting on it.
TEST_F(GovernanceViewTest, TabGoesFromTheBarIntoTheHeroWithoutStoppingOnTheColumn)
{
    const ReadingTabOrder readingOrder;
    write(".quorl/patterns/errors.md", patternText("Errors"));
    write("docs/plain.md", patternText("Plain"));
    for (const GovernanceKind kind : {GovernanceKind::patterns, GovernanceKind::principles}) {
        SCOPED_TRACE(kind == GovernanceKind::patterns ? "patterns" : "principles");
        auto view = page(kind);
        view->activateWindow();
        ASSERT_TRUE(testing::waitForWindowActive(view.get()));
        ASSERT_GT(madeCards(*view), 0u);
        auto *review = view->findChild<QWidget *>(QStringLiteral("reviewLibrary"));
        auto *column = view->findChild<QScrollArea *>(QStringLiteral("libraryScroll"));
        auto *hero = shownChild<QWidget>(*view, QStringLiteral("governanceHero"));
        ASSERT_TRUE(review && column && hero);

        const std::vector<QWidget *> stops = tabStopsAfter(*review);
        ASSERT_FALSE(stops.empty());
        EXPECT_TRUE(hero->isAncestorOf(stops.front())) << "the hero's first control follows the bar";
        EXPECT_EQ(std::count(stops.begin(), stops.end(), column), 0) << "the column took a stop of its own";
        EXPECT_TRUE(std::any_of(stops.begin(), stops.end(), [&](QWidget *stop) {
            return stop->objectName() == QLatin1String("governancePaperCard");
        })) << "the cards inside it stay reachable";
        stops.front()->setFocus(Qt::TabFocusReason);
        testing::keyClick(stops.front(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), review) << "and Shift+Tab goes back to the bar";
    }
}

} // namespace
} // namespace quorl::testing
