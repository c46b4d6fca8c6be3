#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "app/recent_projects.h"
#include "app/workspace_catalog.h"
#include "lifecycle/engine/record_builders.h"
#include "lifecycle/engine/snapshot/lifecycle_overview_model.h"
#include "lifecycle/models/lean_story.h"
#include "lifecycle/models/lifecycle_detail_target.h"
#include "lifecycle/models/work_route.h"
#include "lifecycle/pages/lifecycle_section_pages.h"
#include "lifecycle/pages/surfaces/lifecycle_surfaces_page.h"
#include "lifecycle/pages/surfaces/surface_form.h"
#include "lifecycle/pages/surfaces/surface_line_stack.h"
#include "lifecycle/pages/surfaces/surface_popout.h"
#include "lifecycle/views/cards/lifecycle_tiles.h"
#include "lifecycle/views/lifecycle_blocks.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/windows/surfaces/surface_detail_content.h"
#include "platform/theme/contrast.h"
#include "platform/theme/project_palette.h"
#include "platform/views/browser_picker.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_value.h"
#include "record/operations/show_operations.h"
#include "record/project_store.h"
#include "record/store_session.h"
#include "record/queries/proof_queries.h"
#include "support/user_input.h"
#include "support/views/button_pressings.h"
#include "support/views/focus_ring_shown.h"
#include "support/views/kept_focus.h"
#include "support/views/popover_under_button.h"
#include "support/views/recording_documents.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"
#include "widgets/cards/chip_view.h"
#include "widgets/style/focus_ring.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/view_lengths.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>

#include <future>

#include <gtest/gtest.h>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;

class SurfacesPageTest : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        session = root().openSession(app.makeProject("shop"));
        ASSERT_TRUE(session);
        runTask(session->recordSettled());
        ASSERT_TRUE(session->record());
        record = session->record();
        developer = runTask(record->insert(conversationRecord(ConversationRole::developer)));
        story = runTask(record->insert(itemRecord("Pay by card", Resolution::story)));
    }

    Surface surface(const std::string &name, SurfaceKind kind = SurfaceKind::phone, std::int64_t slots = 1)
    {
        return runTask(
            record->insert(Surface(name, kind, "device-1", slots, std::nullopt, std::nullopt, false, std::nullopt,
                                   std::nullopt)));
    }
    Show show(const Surface &on, Date shownAt)
    {
        return runTask(record->insert(Show(story.id, std::nullopt, on.id, developer.id, "abc1234", "the page",
                                           std::nullopt, shownAt)));
    }
    std::optional<Surface> stored(const QUuid &id) { return runTask(record->fetch<Surface>(id)); }
    // Shown in the active window, where the keyboard's moves are seen, and
    // read once.
    static void showActive(LifecycleSurfacesPage &page)
    {
        page.resize(1180, 820);
        page.show();
        QApplication::setActiveWindow(&page);
        ASSERT_TRUE(testing::waitForWindowActive(&page));
        runTask(page.reload());
    }

    std::unique_ptr<SurfacePopout> popout(const QUuid &id, std::vector<int> *closed = nullptr, bool windowed = false)
    {
        SurfacePopout::Hooks hooks;
        hooks.close = [closed] {
            if (closed)
                closed->push_back(1);
        };
        auto made = std::make_unique<SurfacePopout>(*session, record, id, windowed, std::move(hooks));
        made->resize(1180, 820);
        runTask(made->load());
        return made;
    }
    // As typed: the test's tabs and line breaks are beyond the key helpers.
    static void type(QLineEdit &field, const QString &text)
    {
        field.setText(text);
        Q_EMIT field.textEdited(text);
    }

    AppModel *session = nullptr;
    std::shared_ptr<ProjectStore> record;
    RoleConversation developer = conversationRecord(ConversationRole::developer);
    Item story = itemRecord("", Resolution::story);
};

TEST_F(SurfacesPageTest, ANewSurfaceIsAddedAndOpensOverItsTile)
{
    LifecycleSurfacesPage page(*session, {});
    page.resize(1180, 820);
    page.show();
    runTask(page.reload());
    EXPECT_NE(page.findChild<LifecycleEmptyState *>(), nullptr);
    EXPECT_FALSE(page.findChild<QWidget *>(QStringLiteral("search"))->isVisibleTo(&page))
        << "an empty record offers only \"New surface\"";

    page.setCreating(true);
    SurfaceForm *form = page.form();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->fields().targetLabel().text(), QStringLiteral("URL"));
    EXPECT_TRUE(form->fields().opensInShown());
    EXPECT_EQ(form->fields().slots().value(), 1);
    EXPECT_FALSE(form->add().isEnabled());
    type(form->fields().name(), QStringLiteral("Checkout web"));
    type(form->fields().target(), QStringLiteral("http://localhost:3000"));
    ASSERT_TRUE(form->add().isEnabled());
    const QUuid id = form->fields().draft().id;
    testing::mouseClick(&form->add(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return page.peek() == id; }));
    EXPECT_FALSE(page.creating());
    ASSERT_TRUE(stored(id));
    EXPECT_EQ(stored(id)->name, "Checkout web");

    ASSERT_TRUE(waitUntil([&] { return page.loader().value() && page.loader().value()->snapshot->tiles.size() == 1; }));
    EXPECT_EQ(page.loader().value()->snapshot->note, "1 surface \u00b7 0 min queued this week");
    EXPECT_NE(page.findChild<QWidget *>(QStringLiteral("tile.") + id.toString(QUuid::WithoutBraces)), nullptr);
    ASSERT_NE(page.popout(), nullptr);
    EXPECT_EQ(page.popout()->surfaceID(), id);
}

// "New surface" stands at the page's left end, and the form, wider than
// the button, opens rightwards under it.
TEST_F(SurfacesPageTest, TheNewSurfaceFormOpensUnderItsButtonInsideTheWindowAndTheScreen)
{
    LifecycleSurfacesPage page(*session, {});
    page.show();
    runTask(page.reload());
    const auto *button = page.findChild<QWidget *>(QStringLiteral("newSurface"));
    ASSERT_NE(button, nullptr);
    expectPopoverUnderItsButton(page, *button, [&]() -> QWidget * {
        page.setCreating(true);
        return page.form() ? page.form()->window() : nullptr;
    });
}

// Opened from the keyboard, the form takes what is typed next in its name.
TEST_F(SurfacesPageTest, AsksWhileAReadRunsShareOneReadAfterIt)
{
    // Never shown, the page reads only when asked.
    LifecycleSurfacesPage page(*session, {});
    // The store's one worker is held, so the first read waits in its queue
    // as it would behind a long one.
    std::promise<void> hold;
    std::shared_future<void> held = hold.get_future().share();
    QCoro::Task<int> holding = record->perform([held](StoreSession &) {
        held.wait();
        return 0;
    });
    const std::int64_t before = page.loader().generation();
    QCoro::Task<void> first = page.reload();
    QCoro::Task<Surface> adding = record->insert(
        Surface("Test phone", SurfaceKind::phone, "device-1", 1, std::nullopt, std::nullopt, false, std::nullopt,
                std::nullopt));
    QCoro::Task<void> second = page.reload();
    QCoro::Task<void> third = page.reload();
    EXPECT_EQ(page.loader().generation(), before + 1) << "no read starts beside the running one";
    hold.set_value();
    runTask(std::move(holding));
    runTask(std::move(first));
    runTask(std::move(adding));
    runTask(std::move(second));
    runTask(std::move(third));
    EXPECT_EQ(page.loader().generation(), before + 2) << "the asks made meanwhile share one read after it";
    ASSERT_EQ(page.tiles().size(), 1u) << "and that read comes after what was written meanwhile";
    EXPECT_EQ(page.tiles()[0].name, "Test phone");

    runTask(page.reload());
    EXPECT_EQ(page.loader().generation(), before + 3) << "with no read running an ask reads at once";
}

// The page and a popout go while their reads still wait, one ask of the page
// waiting behind the other's read: each ends without reaching them, as the
// sanitizers would tell.
TEST_F(SurfacesPageTest, APageAndAPopoutGoneWhileTheirReadsWaitAreLeftAloneWhenTheReadsEnd)
{
    const Surface phone = surface("Test phone");
    auto page = std::make_unique<LifecycleSurfacesPage>(*session, LifecycleSurfacesPage::Services{});
    QCoro::Task<void> reading = page->reload();
    QCoro::Task<void> asking = page->reload();
    auto shown = std::make_unique<SurfacePopout>(*session, record, phone.id, false, SurfacePopout::Hooks{});
    QCoro::Task<void> loading = shown->load();
    page.reset();
    shown.reset();
    runTask(std::move(asking));
    runTask(std::move(reading));
    runTask(std::move(loading));
}

TEST_F(SurfacesPageTest, TheNewSurfaceFormOpensWithTheFocusInItsName)
{
    LifecycleSurfacesPage page(*session, {});
    ASSERT_NO_FATAL_FAILURE(showActive(page));
    auto *opener = page.findChild<QAbstractButton *>(QStringLiteral("newSurface"));
    ASSERT_NE(opener, nullptr);
    opener->setFocus(Qt::TabFocusReason);
    testing::keyClick(opener, Qt::Key_Space);
    SurfaceForm *form = page.form();
    ASSERT_NE(form, nullptr);
    testing::keyClicks(QApplication::focusWidget(), QStringLiteral("Checkout web"));
    EXPECT_EQ(form->fields().name().text(), QStringLiteral("Checkout web"));
}

TEST_F(SurfacesPageTest, AddWaitsForANameAndATargetBeyondSpacesAndTabs)
{
    SurfaceForm form(record, session->shared().browserCatalog(), {});
    struct Case {
        QString name;
        QString target;
        bool enabled;
    };
    const std::vector<Case> cases{
        {QStringLiteral(""), QStringLiteral("x"), false},          {QStringLiteral("   "), QStringLiteral("x"), false},
        {QStringLiteral("web"), QStringLiteral("  "), false},      {QStringLiteral("web"), QStringLiteral("\t\t"), false},
        {QStringLiteral("a"), QStringLiteral("x"), true},          {QStringLiteral(" \tweb "), QStringLiteral(" x\t"), true},
    };
    for (const Case &c : cases) {
        type(form.fields().name(), c.name);
        type(form.fields().target(), c.target);
        EXPECT_EQ(form.add().isEnabled(), c.enabled) << c.name.toStdString() << " / " << c.target.toStdString();
    }
}

// Return in any of the form's text fields is Add, its default button, and
// does nothing while Add would not.
TEST_F(SurfacesPageTest, ReturnInAFieldAddsOnceAddWould)
{
    int finishes = 0;
    std::optional<QUuid> done;
    SurfaceForm form(record, session->shared().browserCatalog(), [&](std::optional<QUuid> id) {
        done = id;
        ++finishes;
    });
    SurfaceFields &fields = form.fields();
    type(fields.name(), QStringLiteral("Web"));
    for (QLineEdit *field : {&fields.name(), &fields.target(), &fields.install(), &fields.stop()})
        testing::keyClick(field, Qt::Key_Return);
    type(fields.target(), QStringLiteral("http://localhost:3000"));
    testing::keyClick(&fields.stop(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return finishes > 0 || form.error(); }));
    EXPECT_FALSE(form.error()) << form.error()->toStdString();
    EXPECT_EQ(finishes, 1);
    ASSERT_TRUE(done);
    const std::optional<Surface> saved = stored(*done);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->target, "http://localhost:3000");
}

TEST_F(SurfacesPageTest, TheFormKeepsCommandsAsTypedAndTheBrowserAcrossAKindSwitch)
{
    std::optional<QUuid> done;
    bool finished = false;
    SurfaceForm form(record, session->shared().browserCatalog(), [&](std::optional<QUuid> id) {
        done = id;
        finished = true;
    });
    SurfaceFields &fields = form.fields();
    type(fields.name(), QStringLiteral("Phone"));
    type(fields.target(), QStringLiteral("udid-1"));
    type(fields.install(), QStringLiteral("make install"));
    type(fields.install(), QString());
    type(fields.stop(), QStringLiteral(" "));
    fields.browser().setChoice(std::string("google-chrome.desktop"), std::string("Profile 1"));
    Q_EMIT fields.browser().chosen();
    fields.kind().setCurrentIndex(0);
    EXPECT_EQ(fields.targetLabel().text(), QStringLiteral("Device"));
    EXPECT_FALSE(fields.opensInShown());
    EXPECT_FALSE(fields.browser().isVisibleTo(&form));
    fields.slots().setValue(25);
    EXPECT_EQ(fields.slots().value(), SurfaceFields::mostSlots);
    fields.slots().setValue(0);
    EXPECT_EQ(fields.slots().value(), 1);
    fields.remote().setChecked(true);

    // A name of line breaks passes the button but not the record's check.
    type(fields.name(), QStringLiteral("\n"));
    ASSERT_TRUE(form.add().isEnabled());
    form.save();
    ASSERT_TRUE(waitUntil([&] { return form.error().has_value(); }));
    EXPECT_EQ(*form.error(), QStringLiteral("A surface's name cannot be empty."));
    EXPECT_FALSE(finished);
    EXPECT_TRUE(form.findChild<QLabel *>(QStringLiteral("error"))->isVisibleTo(&form));

    type(fields.name(), QStringLiteral("Phone"));
    form.save();
    ASSERT_TRUE(waitUntil([&] { return finished; }));
    ASSERT_TRUE(done);
    const std::optional<Surface> saved = stored(*done);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->kind, SurfaceKind::phone);
    EXPECT_EQ(saved->installCommand, std::nullopt) << "typed and deleted is no command";
    EXPECT_EQ(saved->stopCommand, std::optional<std::string>(" "));
    EXPECT_EQ(saved->browser, std::optional<std::string>("google-chrome.desktop"));
    EXPECT_EQ(saved->browserProfile, std::optional<std::string>("Profile 1"));
    EXPECT_TRUE(saved->remote);
    EXPECT_EQ(saved->slots, 1);
}

TEST_F(SurfacesPageTest, RetiringASurfaceWithAQueueIsRefusedAndAnIdleOneGoes)
{
    const Surface phone = surface("Test phone");
    show(phone, now - 20min);
    show(phone, now - 10min);
    std::vector<int> closed;
    auto view = popout(phone.id, &closed);
    ASSERT_TRUE(view->detail());
    EXPECT_NE(view->findChild<QWidget *>(QStringLiteral("showingNow")), nullptr);
    EXPECT_NE(view->findChild<QWidget *>(QStringLiteral("queued")), nullptr);
    testing::mouseClick(view->button(QStringLiteral("Retire")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return view->error().has_value(); }));
    EXPECT_EQ(*view->error(),
              QStringLiteral("Test phone is showing or has a queue; it can go once those shows are judged."));
    EXPECT_TRUE(view->detail()) << "a refused action keeps the document";
    EXPECT_NE(view->findChild<QLabel *>(QStringLiteral("error")), nullptr);
    EXPECT_TRUE(stored(phone.id));
    EXPECT_TRUE(closed.empty());

    const Surface idle = surface("Idle phone");
    auto other = popout(idle.id, &closed);
    EXPECT_EQ(other->findChild<QWidget *>(QStringLiteral("showingNow")), nullptr);
    EXPECT_EQ(other->findChild<QWidget *>(QStringLiteral("queued")), nullptr);
    other->retire();
    ASSERT_TRUE(waitUntil([&] { return !closed.empty(); }));
    EXPECT_FALSE(stored(idle.id));
}

TEST_F(SurfacesPageTest, AShowRecordedAroundTheRetireNeverPointsAtARetiredSurface)
{
    // Queued on the store just before the retire's check: the surface stays.
    const Surface phone = surface("Test phone");
    std::vector<int> closed;
    auto view = popout(phone.id, &closed);
    auto recording = record->perform([&](StoreSession &s) {
        return recordShow(s, story.id, std::nullopt, phone.id, developer.id, "abc1234", "the page", std::nullopt, {},
                          std::nullopt, std::nullopt);
    });
    view->retire();
    runTask(std::move(recording));
    // The store runs its jobs in order: once this one is done, so is the
    // retire. The reload the show's commit starts may clear the message.
    runTask(record->perform([](StoreSession &) {}));
    QCoreApplication::processEvents();
    EXPECT_TRUE(stored(phone.id));
    EXPECT_TRUE(closed.empty());

    // Queued just after it: the retire is done whole first, and the show is
    // refused for want of its surface.
    const Surface web = surface("Web", SurfaceKind::browser);
    const Item other = runTask(record->insert(itemRecord("Search", Resolution::story)));
    auto retiring = popout(web.id, &closed);
    retiring->retire();
    std::string refusal;
    try {
        runTask(record->perform([&](StoreSession &s) {
            return recordShow(s, other.id, std::nullopt, web.id, developer.id, "abc1234", "the page", std::nullopt, {},
                              std::nullopt, std::nullopt);
        }));
    } catch (const QuorlError &error) {
        refusal = error.message();
    }
    ASSERT_TRUE(waitUntil([&] { return !closed.empty(); }));
    EXPECT_FALSE(stored(web.id));
    EXPECT_FALSE(refusal.empty());
    const std::vector<Show> left = runTask(record->perform([&](StoreSession &s) { return showsOnSurface(s, web.id, 10); }));
    EXPECT_TRUE(left.empty());
}

TEST_F(SurfacesPageTest, EditingFollowsTheDraftAndASaveBringsTheNewFacts)
{
    const Surface phone = surface("Test phone");
    auto view = popout(phone.id);
    testing::mouseClick(view->button(QStringLiteral("Edit")), Qt::LeftButton);
    ASSERT_TRUE(view->editing());
    ASSERT_NE(view->fields(), nullptr);
    EXPECT_EQ(view->button(QStringLiteral("Review")), nullptr);
    type(view->fields()->name(), QStringLiteral("Front desk"));
    EXPECT_EQ(view->title()->text(), QStringLiteral("Front desk"));
    type(view->fields()->target(), QStringLiteral("\t"));
    EXPECT_FALSE(view->button(QStringLiteral("Save"))->isEnabled());
    type(view->fields()->target(), QStringLiteral("device-2"));
    ASSERT_TRUE(view->button(QStringLiteral("Save"))->isEnabled());
    testing::mouseClick(view->button(QStringLiteral("Save")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !view->editing() && view->detail() && view->detail()->surface.name == "Front desk"; }));
    EXPECT_EQ(view->detail()->facts.front().text, "device-2");
    EXPECT_EQ(view->fields(), nullptr);

    // A save the record refuses keeps the draft and says why.
    view->edit();
    Surface refused = *view->editing();
    refused.browserProfile = "Work";
    view->save(refused);
    ASSERT_TRUE(waitUntil([&] { return view->error().has_value(); }));
    EXPECT_EQ(*view->error(), QStringLiteral("A browser profile needs its browser."));
    EXPECT_TRUE(view->editing());
}

// "Edit" and "Cancel" draw the pop-out anew: the control standing where
// the pressed one stood (or its last, where it has fewer now) takes the
// focus, ringed only where the keyboard had pressed it, so the next Tab
// goes on from there rather than from the window's first control.
TEST_F(SurfacesPageTest, EditAndCancelKeepTheFocusAtItsPlaceRingedOnlyWhereTheKeyboardPressedThem)
{
    const FocusRing ring;
    const Surface phone = surface("Test phone");
    for (const ButtonPressing &pressing : buttonPressings()) {
        SCOPED_TRACE(pressing.name);
        auto view = popout(phone.id);
        view->show();
        QApplication::setActiveWindow(view.get());
        ASSERT_TRUE(waitForWindowActive(view.get()));
        for (const QString &text : {QStringLiteral("Edit"), QStringLiteral("Cancel")}) {
            SCOPED_TRACE(text.toStdString());
            QPushButton *button = view->button(text);
            ASSERT_TRUE(button);
            pressButton(*button, pressing);
            ASSERT_EQ(view->editing().has_value(), text == QStringLiteral("Edit"));
            QApplication::processEvents();
            QWidget *focused = QApplication::focusWidget();
            ASSERT_TRUE(focused && view->isAncestorOf(focused));
            EXPECT_EQ(ring.ringed() == focused, pressing.ringed);
            EXPECT_EQ(testing::paintsFocusRing(*focused), pressing.ringed);
        }
    }
}

TEST_F(SurfacesPageTest, AFailedLoadShowsItsSentenceInPlaceOfTheDocument)
{
    const Surface phone = surface("Test phone");
    auto view = popout(phone.id);
    ASSERT_TRUE(view->detail());
    runTask(record->remove<Surface>(phone.id));
    ASSERT_TRUE(waitUntil([&] { return !view->detail() && view->error(); }));
    EXPECT_NE(view->findChild<QLabel *>(QStringLiteral("loadError")), nullptr);
    EXPECT_EQ(view->findChild<QWidget *>(QStringLiteral("kindTag")), nullptr);
}

TEST_F(SurfacesPageTest, StoryRowsOpenTheirStoryAndPlanningItemsOpenPlanning)
{
    const Surface web = surface("Web", SurfaceKind::browser, 2);
    const Item planned = runTask(record->insert(itemRecord("Try a wizard")));
    const Show storyShow = show(web, now - 20min);
    const Show plannedShow = runTask(record->insert(
        Show(planned.id, std::nullopt, web.id, developer.id, "abc1234", "the page", std::nullopt, now - 10min)));
    std::vector<int> closed;
    auto view = popout(web.id, &closed);
    const auto press = [&](const Show &shown) {
        QWidget *line = view->findChild<QWidget *>(QStringLiteral("line.") + shown.id.toString(QUuid::WithoutBraces));
        ASSERT_NE(line, nullptr);
        testing::mouseClick(line, Qt::LeftButton);
    };
    WorkRoute::shared().setStory(std::nullopt);
    press(storyShow);
    EXPECT_EQ(WorkRoute::shared().story(), story.id);
    EXPECT_EQ(session->section(), WorkspaceSection::stories);
    EXPECT_EQ(closed.size(), 1u);
    press(plannedShow);
    EXPECT_EQ(session->section(), WorkspaceSection::planning);
    EXPECT_EQ(closed.size(), 2u);
}

// The surfaces are read again every 5 s and with every change of the
// record, equal or not, while the person may be on the kind filter or a
// tile: an equal read leaves the control with the keyboard alone, and one
// that changed something puts the keyboard on the control at its place.
TEST_F(SurfacesPageTest, TheFilterAndTheTilesKeepTheKeyboardThroughTheReads)
{
    surface("Test phone", SurfaceKind::phone);
    LifecycleSurfacesPage page(*session, {});
    ASSERT_NO_FATAL_FAILURE(showActive(page));
    // A part drawn anew leaves its old copy hidden until it is deleted.
    const auto shownPart = [&page](const char *name) -> QWidget * {
        for (QWidget *each : page.findChildren<QWidget *>(QString::fromLatin1(name)))
            if (each->isVisible())
                return each;
        return nullptr;
    };
    struct Case {
        const char *name;
        const char *part;
        bool changes;
    };
    const Case cases[] = {
        {"the filter, an equal read", "kindFilter", false},
        {"the filter, a surface added", "kindFilter", true},
        {"a tile, an equal read", "tiles", false},
        {"a tile, a surface added", "tiles", true},
    };
    int added = 0;
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        QWidget *part = shownPart(each.part);
        ASSERT_NE(part, nullptr);
        const QPointer<QWidget> control = firstShownControl(*part);
        ASSERT_NE(control, nullptr);
        const ControlLook look(*control);
        control->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), control.data());

        if (each.changes)
            surface("Tablet " + std::to_string(++added), SurfaceKind::browser);
        runTask(page.reload());
        runPostedEvents();
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << "the keyboard is on nothing";
        if (!each.changes)
            EXPECT_EQ(focused, control.data());
        EXPECT_EQ(ControlLook(*focused), look);
        EXPECT_TRUE(focused->isVisible());
        ASSERT_NE(shownPart(each.part), nullptr);
        EXPECT_TRUE(shownPart(each.part) == focused || shownPart(each.part)->isAncestorOf(focused));
    }
}

TEST_F(SurfacesPageTest, SearchLooksAtNamesAndTheFilterAtKinds)
{
    const Surface testPhone = surface("Test phone", SurfaceKind::phone);
    const Surface desk = surface("Front desk", SurfaceKind::phone);
    const Surface web = surface("Web", SurfaceKind::browser, 2);
    show(web, now - 5min);
    LifecycleSurfacesPage page(*session, {});
    runTask(page.reload());
    const auto names = [&] {
        std::vector<std::string> found;
        for (const SurfaceTile &tile : page.tiles())
            found.push_back(tile.name);
        return found;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Front desk", "Test phone", "Web"}));
    page.setSearch(QStringLiteral("   "));
    EXPECT_EQ(names().size(), 3u);
    page.setSearch(QStringLiteral("PHONE"));
    EXPECT_EQ(names(), (std::vector<std::string>{"Test phone"}));
    page.setSearch(QString());
    page.setKind(QStringLiteral("browser"));
    EXPECT_EQ(names(), (std::vector<std::string>{"Web"}));
    EXPECT_EQ(page.loader().value()->snapshot->tiles.back().inUse, 1);

    runTask(record->remove<Surface>(web.id));
    runTask(page.reload());
    EXPECT_TRUE(names().empty());
    EXPECT_EQ(page.findChild<LifecycleEmptyState *>(), nullptr) << "a filter that keeps nothing is no empty record";
    EXPECT_NE(page.findChild<LifecycleTileGrid *>(), nullptr);
}

// The page's tiles stack their lines lazily; drawn, each line must sit
// where a tile that made them all placed it, at the same width, with the
// heading between the showing and the queued lines, at any tile width.
TEST_F(SurfacesPageTest, AStackPlacesItsLinesWhereATileOfThemAllPlacedThem)
{
    const auto lean = [](std::string title, bool isStory, std::optional<InputKind> input,
                         std::vector<std::string> warnings) {
        LeanStory row;
        row.id = QUuid::createUuid();
        row.subject = QUuid::createUuid();
        row.title = std::move(title);
        row.input = input;
        if (input)
            row.inputHelp = "Waiting for your look";
        row.time = "12 min";
        row.timeHelp = "In Build for 12 min";
        row.isStory = isStory;
        row.warnings = std::move(warnings);
        if (isStory)
            row.bar = std::vector<StageSegment>{
                {Stage::story(StoryStage::draft), std::nullopt, std::nullopt, SegmentState::done, "Draft", false},
                {Stage::story(StoryStage::subtasks), std::nullopt, std::nullopt, SegmentState::current, "Subtasks",
                 true}};
        else
            row.bar = LeanStory::Label{"Planning", SegmentState::current};
        return row;
    };
    const std::string longTitle = "Pay by card at checkout, with the saved cards of a returning shopper offered first";
    struct Case {
        const char *name;
        std::vector<LeanStory> showing;
        std::vector<LeanStory> queued;
    };
    const std::vector<Case> cases{
        {"every look",
         {lean("Pay by card", true, InputKind::look, {}), lean(longTitle, true, std::nullopt, {"The gate failed"})},
         {lean("Try a wizard", false, InputKind::direction, {}), lean("Search", true, std::nullopt, {}),
          lean("Profiles", false, std::nullopt, {}), lean(longTitle, true, InputKind::look, {"Stuck", "Slow"})}},
        {"showing only", {lean("Pay by card", true, std::nullopt, {}), lean("Wizard", false, InputKind::answer, {})}, {}},
        {"queued only", {}, {lean(longTitle, false, std::nullopt, {}), lean("Search", true, InputKind::look, {})}},
    };
    for (const Case &c : cases)
        for (const int width : {420, 640, 1000}) {
            const std::string where = std::string(c.name) + " at " + std::to_string(width);
            const std::vector<QWidget *> eagerLines = SurfaceLines::rows(*session, c.showing, c.queued);
            LifecycleTile eager(false, new QWidget, eagerLines);
            auto *stack = SurfaceLines::stack(*session, std::make_shared<const std::vector<LeanStory>>(c.showing),
                                              std::make_shared<const std::vector<LeanStory>>(c.queued),
                                              px(LifecycleTile::bodySpacing), true);
            LifecycleTile lazy(false, new QWidget, {stack});
            EXPECT_EQ(lazy.heightForWidth(width), eager.heightForWidth(width)) << where << ", before either is shown";
            for (LifecycleTile *tile : {&eager, &lazy}) {
                tile->resize(width, tile->heightForWidth(width));
                tile->show();
            }
            ASSERT_TRUE(waitUntil([&] { return stack->madeInOrder().size() == eagerLines.size(); })) << where;
            EXPECT_EQ(lazy.heightForWidth(width), eager.heightForWidth(width)) << where;
            ASSERT_EQ(stack->count(), int(eagerLines.size())) << where;
            for (int line = 0; line < stack->count(); ++line) {
                QWidget *made = stack->made(line);
                ASSERT_NE(made, nullptr) << where << ", line " << line;
                QWidget *expected = eagerLines[std::size_t(line)];
                EXPECT_EQ(made->objectName(), expected->objectName()) << where << ", line " << line;
                EXPECT_EQ(QRect(made->mapTo(&lazy, QPoint(0, 0)), made->size()),
                          QRect(expected->mapTo(&eager, QPoint(0, 0)), expected->size()))
                    << where << ", line " << line;
            }
        }
}

// Two tiles' stacks shown at once, every line of both in view: the lines
// are made from the top, no more on the turn they are shown than the share
// all stacks draw on, and the rest on the turns after.
TEST_F(SurfacesPageTest, StacksInViewShareTheLinesMadeOnATurn)
{
    constexpr int lines = 30;
    constexpr int lineHeight = 20;
    const auto stack = [] {
        SurfaceLineStack::Lines made;
        made.count = lines;
        made.look = [](int) { return std::string("line"); };
        made.make = [](int) {
            auto *line = new QWidget;
            line->setFixedHeight(lineHeight);
            return line;
        };
        return new SurfaceLineStack(std::move(made));
    };
    // The share of a turn before this one comes back first.
    QCoreApplication::processEvents();
    QWidget window;
    auto *row = new QHBoxLayout(&window);
    SurfaceLineStack *left = stack();
    SurfaceLineStack *right = stack();
    row->addWidget(left, 0, Qt::AlignTop);
    row->addWidget(right, 0, Qt::AlignTop);
    window.resize(600, lines * lineHeight + 100);
    window.show();
    const std::size_t shownFirst = left->madeInOrder().size() + right->madeInOrder().size();
    EXPECT_GT(shownFirst, 0u);
    EXPECT_LE(shownFirst, std::size_t(SurfaceLineStack::linesShownPerTurn));
    for (std::size_t line = 0; line < left->madeInOrder().size(); ++line)
        EXPECT_NE(left->made(int(line)), nullptr) << "from the top, line " << line;
    ASSERT_TRUE(waitUntil([&] { return left->madeInOrder().size() + right->madeInOrder().size() == 2 * lines; }));
    for (SurfaceLineStack *each : {left, right})
        for (int line = 0; line < lines; ++line)
            EXPECT_EQ(each->made(line)->geometry(), QRect(0, line * lineHeight, each->width(), lineHeight));
}

// A surface with hundreds of shows waiting: the page makes the lines in
// view and those near, the tile is as tall as all of them, and scrolling
// to the end makes the last ones where they belong, which open their story.
TEST_F(SurfacesPageTest, ALongQueueMakesTheLinesInViewAndTheRestAsTheyScrollIn)
{
    const Surface web = surface("Web", SurfaceKind::browser, 1);
    constexpr int shows = 300;
    runTask(record->transaction([&](StoreSession &s) {
        for (int index = 0; index < shows; ++index)
            s.insertRow(Show(story.id, std::nullopt, web.id, developer.id, "abc1234", "the page", std::nullopt,
                             now - std::chrono::minutes(shows - index)));
        return 0;
    }));
    LifecycleSurfacesPage page(*session, {});
    page.resize(1180, 820);
    page.show();
    runTask(page.reload());
    // The tiles of an earlier read go once the event loop turns.
    SurfaceLineStack *stack = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        const QList<SurfaceLineStack *> stacks = page.findChildren<SurfaceLineStack *>();
        stack = stacks.size() == 1 ? stacks.front() : nullptr;
        return stack && stack->made(0) && stack->made(2);
    }));
    // One showing, the heading, the rest queued.
    ASSERT_EQ(stack->count(), shows + 1);
    const int spacing = px(LifecycleTile::bodySpacing);
    const int lineHeight = stack->made(0)->height();
    EXPECT_EQ(stack->height(), shows * lineHeight + stack->made(1)->height() + shows * spacing)
        << "every line counts before it is made";
    EXPECT_LT(stack->madeInOrder().size(), 100u) << "only a few screens of lines are made";

    QScrollArea &scroller = page.findChild<LifecycleTileGrid *>()->scroller();
    QScrollBar &bar = *scroller.verticalScrollBar();
    ASSERT_GT(bar.maximum(), 0);
    bar.setValue(bar.maximum());
    const int last = stack->count() - 1;
    ASSERT_TRUE(waitUntil([&] { return stack->made(last) != nullptr; }));
    QWidget &end = *stack->made(last);
    EXPECT_EQ(end.geometry().bottom() + 1, stack->height());
    EXPECT_EQ(end.width(), stack->made(last - 1)->width()) << "lines of one title stand at one width";
    EXPECT_TRUE(scroller.viewport()->rect().contains(QRect(end.mapTo(scroller.viewport(), QPoint(0, 0)), end.size())));
    EXPECT_EQ(stack->made(0), nullptr) << "lines far above are dropped";
    EXPECT_LT(stack->madeInOrder().size(), 100u);

    WorkRoute::shared().setStory(std::nullopt);
    testing::mouseClick(&end, Qt::LeftButton);
    EXPECT_EQ(WorkRoute::shared().story(), story.id);
    EXPECT_EQ(session->section(), WorkspaceSection::stories);
}

// The kind tag stands on the head: in its window the head takes the
// project's colour, and the tag's word holds against it as the symbol
// beside it does; over the page it keeps the kit's grey.
TEST_F(SurfacesPageTest, TheKindTagIsReadableOnTheHeadItStandsOn)
{
    RecentProject coloured;
    coloured.path = session->project()->string();
    coloured.name = "shop";
    coloured.colorHex = "#2563eb";
    coloured.available = true;
    testing::replaceRecentProjects(root(), {coloured});
    const Surface phone = surface("Pixel", SurfaceKind::browser);
    for (const bool windowed : {true, false}) {
        SCOPED_TRACE(windowed ? "its window" : "the peek");
        auto shown = popout(phone.id, nullptr, windowed);
        auto *tag = qobject_cast<ChipView *>(shown->findChild<QWidget *>(QStringLiteral("kindTag")));
        ASSERT_NE(tag, nullptr);
        const QColor text = tag->look().colour.in(tag->palette());
        if (windowed)
            EXPECT_GE(contrastRatio(text, session->projectPalette().background), ProjectPalette::textContrast)
                << text.name().toStdString() << " on " << session->projectPalette().background.name().toStdString();
        else
            EXPECT_EQ(text, LifecycleStyle::mutedForeground.in(tag->palette()));
    }
}

TEST_F(SurfacesPageTest, PoppingASurfaceOutOpensItsWindowAndClosesThePeek)
{
    const Surface phone = surface("Test phone");
    SceneRegistry scenes;
    std::vector<LifecycleDetailTarget> opened;
    Scene detail;
    detail.id = QString::fromLatin1(LifecycleSurfacesPage::detailScene);
    detail.content = [&opened](const std::optional<WindowValue> &value) -> QWidget * {
        if (value && value->value.canConvert<LifecycleDetailTarget>())
            opened.push_back(value->value.value<LifecycleDetailTarget>());
        return new QWidget;
    };
    scenes.declare(std::move(detail));
    LifecycleSurfacesPage page(*session, {&scenes, nullptr});
    page.resize(1180, 820);
    page.show();
    runTask(page.reload());
    page.setPeek(phone.id);
    ASSERT_NE(page.popout(), nullptr);
    page.open(phone.id);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].kind, LifecycleDetailTarget::Kind::surface);
    EXPECT_EQ(opened[0].id, phone.id);
    EXPECT_EQ(opened[0].project, session->project()->string());
    EXPECT_EQ(opened[0].story, std::nullopt);
    EXPECT_EQ(page.peek(), std::nullopt);

    // Without the window's scene the popout stays where it is.
    LifecycleSurfacesPage alone(*session, {});
    alone.setPeek(phone.id);
    alone.open(phone.id);
    EXPECT_EQ(alone.peek(), phone.id);
}

TEST_F(SurfacesPageTest, TheSurfacesSectionAndTheDetailWindowShowTheirViews)
{
    RecordingDocuments documents;
    const WorkspacePageMaker pages = lifecycleSectionPages(documents);
    LifecycleOverviewModel overview(clock);
    const WorkspaceSnapshot catalog;
    std::unique_ptr<QWidget> made(pages(*session, WorkspaceSection::surfaces, {overview, catalog}, nullptr));
    EXPECT_NE(qobject_cast<LifecycleSurfacesPage *>(made.get()), nullptr);

    const Surface phone = surface("Test phone");
    int closes = 0;
    std::unique_ptr<QWidget> content(surfaceDetailContent()(
        *session, {session->project()->string(), LifecycleDetailTarget::Kind::surface, phone.id, std::nullopt},
        [&closes] { ++closes; }, nullptr));
    auto *windowed = qobject_cast<SurfacePopout *>(content.get());
    ASSERT_NE(windowed, nullptr);
    EXPECT_TRUE(windowed->windowed());
    runTask(windowed->load());
    windowed->retire();
    ASSERT_TRUE(waitUntil([&] { return closes == 1; })) << "an ended popout closes its window";
}

} // namespace
} // namespace quorl::testing
