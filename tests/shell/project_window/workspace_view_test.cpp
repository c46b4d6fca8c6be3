#include "app/app_model_fixture.h"
#include "app/conversations/conversation_list_model.h"
#include "app/conversations/conversation_runtime.h"
#include "app/model/app_model.h"
#include "app/workspace_catalog.h"
#include "conversations/conversation_git.h"
#include "conversations/views/conversation_view.h"
#include "conversations/windows/conversation_sidebar.h"
#include "conversations/windows/conversations_section.h"
#include "core/files/project_file.h"
#include "lifecycle/engine/snapshot/lifecycle_overview_model.h"
#include "lifecycle/pages/lifecycle_section_pages.h"
#include "lifecycle/pages/planning/lifecycle_planning_page.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/lifecycle_table.h"
#include "lifecycle/windows/decision/input_popout.h"
#include "lifecycle/windows/lifecycle_peek_host.h"
#include "lifecycle/windows/project_manager/project_manager_dock.h"
#include "platform/browsers/browser_opener.h"
#include "platform/secrets/owner_file_secret_store.h"
#include "platform/theme/appearance.h"
#include "platform/theme/contrast.h"
#include "platform/theme/project_palette.h"
#include "platform/views/scene_registry.h"
#include "record/project_store.h"
#include "record/types/item.h"
#include "registry/registry_account.h"
#include "registry/registry_client.h"
#include "shell/project_window/claude_account_indicator.h"
#include "shell/project_window/environments_item.h"
#include "shell/project_window/workspace_header.h"
#include "shell/project_window/workspace_status_bar.h"
#include "shell/project_window/workspace_terminal_area.h"
#include "shell/project_window/workspace_view.h"
#include "shell/project_window/workspace_view_fixture.h"
#include "support/manual_clock.h"
#include "support/refused_opening.h"
#include "support/run_task.h"
#include "support/user_input.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/recording_documents.h"
#include "support/views/tab_stops.h"
#include "support/wait_until.h"
#include "widgets/buttons/more_menu.h"
#include "widgets/cards/colour_swatches.h"
#include "widgets/peeks/lifecycle_peek_dim.h"
#include "widgets/peeks/lifecycle_peek_dimming.h"
#include "widgets/peeks/peek.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/focus_ring.h"
#include "widgets/style/reading_tab_order.h"
#include "window_kit/unavailable_content.h"
#include "workspace/terminal_session.h"
#include "workspace/views/terminal_emulator_view.h"
#include "workspace/views/terminal_pane.h"
#include "workspace_kit/workspace_navigation.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QListView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace quorl {
namespace {

namespace fs = std::filesystem;
using S = WorkspaceSection;

TEST_F(WorkspaceViewTest, BannersShowOnlyForTheJSONBooleanTrueGalleryFirst)
{
    struct Case {
        JSONValue value;
        bool shown;
    };
    const std::vector<Case> cases{{true, true}, {false, false}, {"true", false}, {1, false}, {nullptr, false}};
    for (const Case &c : cases)
        EXPECT_EQ(WorkspaceView::bannerShown({{WorkspaceView::galleryKey, c.value}}, WorkspaceView::galleryKey),
                  c.shown)
            << c.value.encode();
    EXPECT_FALSE(WorkspaceView::bannerShown({}, WorkspaceView::galleryKey));

    settings(R"({"nativePreviewGallery": "true", "nativeLifecycleTrial": true})");
    auto shown = view(*session);
    EXPECT_FALSE(named(*shown, "galleryBanner")->isVisible());
    EXPECT_TRUE(named(*shown, "trialBanner")->isVisible());

    settings(R"({"nativePreviewGallery": true, "nativeLifecycleTrial": true})");
    session->setWorkspaceRevision(session->workspaceRevision() + 1);
    settle();
    QWidget *gallery = named(*shown, "galleryBanner");
    QWidget *trial = named(*shown, "trialBanner");
    ASSERT_TRUE(gallery->isVisible());
    ASSERT_TRUE(trial->isVisible());
    EXPECT_LT(gallery->y(), trial->y());
    EXPECT_EQ(named<QLabel>(*gallery, "galleryBannerText")->text(),
              QString::fromUtf8(WorkspaceView::galleryBanner));
}

TEST_F(WorkspaceViewTest, IssueLineDismissesAndUnreadableFilesAreCounted)
{
    EXPECT_EQ(WorkspaceView::unreadableTitle(1), "1 project file could not be read");
    EXPECT_EQ(WorkspaceView::unreadableTitle(12), "12 project files could not be read");

    session->setIssue("The record could not be opened.");
    auto shown = view(*session);
    ASSERT_TRUE(named(*shown, "issueLine")->isVisible());
    EXPECT_EQ(named<QLabel>(*shown, "issueText")->text(), QStringLiteral("The record could not be opened."));
    EXPECT_FALSE(named(*shown, "unreadableFiles")->isVisible());
    settings("{ not json");
    session->navigate(S::planning);
    settle();
    ASSERT_TRUE(named(*shown, "unreadableFiles")->isVisible());
    ASSERT_EQ(shown->catalog().snapshot().issues.size(), 1u);
    EXPECT_EQ(named<QLabel>(*shown, "unreadableTitle")->text(), QStringLiteral("1 project file could not be read"));
    auto *disclosure = named<QAbstractButton>(*shown, "unreadableDisclosure");
    EXPECT_FALSE(named(*shown, "unreadableList")->isVisible());
    disclosure->click();
    EXPECT_TRUE(named(*shown, "unreadableList")->isVisible());
    EXPECT_EQ(named<QLabel>(*shown, "unreadableList")->text(),
              QString::fromStdString(shown->catalog().snapshot().issues.front()));
    named<QPushButton>(*shown, "dismissIssue")->click();
    settle();
    EXPECT_EQ(session->issue(), std::nullopt);
    EXPECT_FALSE(named(*shown, "issueLine")->isVisible());
}

// A folder removed while its window was open was never mentioned: a second
// start for it only raised the window.
TEST_F(WorkspaceViewTest, AProjectFolderThatWentIsSaidInItsWindowOnTheNextStartForIt)
{
    auto shown = view(*session);
    EXPECT_FALSE(named(*shown, "issueLine")->isVisible());
    fs::remove_all(project);
    EXPECT_EQ(root->openSession(project), session) << "the window it has";
    ASSERT_TRUE(testing::waitUntil([&] {
        settle();
        return named(*shown, "issueLine")->isVisible();
    }));
    EXPECT_EQ(named<QLabel>(*shown, "issueText")->text().toStdString(), projectFolderGone(project));
}

// The folder was said gone only at the next page switch, as only then was
// it read again; the window now learns of it as it happens, on whatever
// page, and of its return.
TEST_F(WorkspaceViewTest, AProjectFolderThatGoesWhileAPageShowsIsSaidAtOnceAndUnsaidOnItsReturn)
{
    struct Case {
        const char *name;
        std::function<void()> go;
        std::function<void()> comeBack;
    };
    const fs::path aside = project.parent_path() / "moved aside";
    const fs::path kept = project.parent_path() / "kept";
    const std::vector<Case> cases{
        {"moved away", [&] { fs::rename(project, aside); }, [&] { fs::rename(aside, project); }},
        {"deleted",
         [&] {
             fs::copy(project, kept, fs::copy_options::recursive);
             fs::remove_all(project);
         },
         [&] { fs::rename(kept, project); }},
    };
    auto shown = view(*session);
    settle();
    const auto said = [&] {
        settle();
        return named(*shown, "issueLine")->isVisible()
               && named<QLabel>(*shown, "issueText")->text().toStdString() == projectFolderGone(project);
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        const WorkspaceSection page = session->section();
        ASSERT_FALSE(said());
        each.go();
        EXPECT_TRUE(testing::waitUntil(said));
        each.comeBack();
        EXPECT_TRUE(testing::waitUntil([&] { return !said(); }));
        EXPECT_EQ(session->section(), page) << "no page switch";
    }
}

TEST_F(WorkspaceViewTest, StartUpProblemsShowInEveryProjectWindowUntilOneDismissesThem)
{
    const fs::path damaged = home / "damaged-state";
    write(damaged / "scheduled-messages.json", "[");
    write(damaged / "cut-short.json", "not json");
    auto started = makeRoot(false, true, damaged);
    AppModel *first = started->openSession(project);
    AppModel *second = started->openSession(makeProject("till"));
    ASSERT_TRUE(first && second);
    second->setIssue("The record could not be opened.");
    auto firstView = view(*first);
    auto secondView = view(*second);
    for (const auto *shown : {firstView.get(), secondView.get()}) {
        ASSERT_TRUE(named(*shown, "issueLine")->isVisible());
        const QString text = named<QLabel>(*shown, "issueText")->text();
        EXPECT_TRUE(text.contains(QString::fromStdString((damaged / "scheduled-messages.json").string()))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromStdString((damaged / "cut-short.json").string()))) << text.toStdString();
    }
    EXPECT_TRUE(named<QLabel>(*secondView, "issueText")->text().startsWith(QStringLiteral("The record could not be opened.\n")));

    named<QPushButton>(*firstView, "dismissIssue")->click();
    settle();
    EXPECT_FALSE(named(*firstView, "issueLine")->isVisible());
    EXPECT_EQ(named<QLabel>(*secondView, "issueText")->text(), QStringLiteral("The record could not be opened."));
}

TEST_F(WorkspaceViewTest, EnteringConversationsRefreshesOnlyANotConnectedSelectionOnce)
{
    auto waiting = listConversation(*root, "Waiting", project.string());
    auto connected = listConversation(*root, "Connected", project.string());
    connected->setConnection("Connected");
    session->setSection(S::home);
    auto shown = view(*session);

    struct Case {
        std::optional<QUuid> selection;
        int refreshes;
    };
    const std::vector<Case> cases{{std::nullopt, 0}, {connected->id(), 0}, {waiting->id(), 1}};
    for (const Case &c : cases) {
        session->navigate(S::home);
        settle();
        session->setSelection(c.selection);
        const int before = client.refreshes;
        const int loads = shown->catalogLoads();
        session->navigate(S::conversations);
        settle();
        EXPECT_EQ(client.refreshes - before, c.refreshes);
        EXPECT_EQ(client.explicitReloads.empty() || !client.explicitReloads.back(), true);
        EXPECT_EQ(shown->catalogLoads(), loads) << "entering the conversations reloads nothing";
    }

    const int loads = shown->catalogLoads();
    session->navigate(S::planning);
    settle();
    EXPECT_EQ(shown->catalogLoads(), loads + 1) << "any other section reloads the catalog";
}

TEST_F(WorkspaceViewTest, TheRecordGateShowsTheRecordsIssueOnlyWithoutARecord)
{
    ASSERT_TRUE(session->record());
    const std::shared_ptr<ProjectStore> record = session->record();
    const std::string reason = "The project's record could not be opened: the disk is full.";
    auto shown = view(*session);
    LifecycleOverviewModel *givenOverview = nullptr;
    shown->setSectionPages([&](AppModel &, S section, const WorkspacePageInputs &inputs, QWidget *parent) -> QWidget * {
        givenOverview = &inputs.overview;
        if (section != S::planning && section != S::home)
            return nullptr;
        auto *page = new QWidget(parent);
        page->setObjectName(QStringLiteral("madePage"));
        return page;
    });

    struct Case {
        bool record;
        std::optional<std::string> issue;
        S section;
        QString shows;
    };
    const std::vector<Case> cases{
        {true, std::nullopt, S::planning, QStringLiteral("madePage")},
        {true, reason, S::planning, QStringLiteral("madePage")},
        {false, reason, S::planning, QStringLiteral("recordIssue")},
        {false, std::nullopt, S::planning, QStringLiteral("madePage")},
        {false, reason, S::home, QStringLiteral("madePage")},
        {false, reason, S::stories, QStringLiteral("recordIssue")},
        {false, std::nullopt, S::stories, QStringLiteral("pageMissing")},
        {true, std::nullopt, S::surfaces, QStringLiteral("pageMissing")},
        {false, reason, S::coverage, QStringLiteral("pageMissing")},
        {false, reason, S::processes, QStringLiteral("pageMissing")},
    };
    for (const Case &c : cases) {
        session->setRecord(c.record ? record : nullptr);
        session->setRecordIssue(c.issue);
        session->navigate(c.section);
        settle();
        ASSERT_NE(shown->page(), nullptr);
        EXPECT_EQ(shown->page()->objectName(), c.shows)
            << "section " << int(c.section) << (c.record ? " with" : " without") << " a record";
        if (auto *line = qobject_cast<LifecycleRecordIssue *>(shown->page())) {
            EXPECT_EQ(line->text().text().toStdString(), reason);
        }
    }
    EXPECT_EQ(givenOverview, &shown->lifecycle()) << "the pages read the window's own overview";
    for (S section : {S::planning, S::stories, S::epics, S::releases, S::tests, S::surfaces})
        EXPECT_TRUE(WorkspaceView::recordGated(section));
    for (S section : {S::home, S::search, S::coverage, S::patterns, S::principles, S::git, S::conversations,
                      S::processes})
        EXPECT_FALSE(WorkspaceView::recordGated(section));
}

TEST_F(WorkspaceViewTest, TheOverviewReloadsEveryFiveSecondsWhileShownAndOnItsRecordsChanges)
{
    using namespace std::chrono_literals;
    session->setSection(S::home);
    int finished = 0;
    auto shown = countedView(*session, finished);
    ASSERT_TRUE(testing::waitUntil([&] { return finished >= 1; }));
    EXPECT_EQ(shown->overviewLoads(), 1) << "one load on coming on screen";

    clock.advance(4900ms);
    EXPECT_EQ(shown->overviewLoads(), 1);
    clock.advance(100ms);
    EXPECT_EQ(shown->overviewLoads(), 2) << "again 5 s after the last load ended";
    ASSERT_TRUE(testing::waitUntil([&] { return finished >= 2; }));

    QObject stranger;
    hub.post(ProjectStore::didChange, &stranger);
    EXPECT_EQ(shown->overviewLoads(), 2) << "another store's change is not this window's";
    hub.post(ProjectStore::didChange, session->record().get());
    EXPECT_EQ(shown->overviewLoads(), 3) << "once more for its own record's change";
    ASSERT_TRUE(testing::waitUntil([&] { return finished >= 3; }));
    EXPECT_EQ(shown->header()->tabs(), shown->lifecycle().overview().tabs) << "the header shows the counts";

    const int before = shown->overviewLoads();
    clock.advance(5s);
    EXPECT_EQ(shown->overviewLoads(), before + 1);
    const int ends = finished;
    shown->hide();
    ASSERT_TRUE(testing::waitUntil([&] { return finished > ends; })) << "a running load finishes";
    clock.advance(1min);
    EXPECT_EQ(shown->overviewLoads(), before + 1) << "no loop while the window is not shown";
    hub.post(ProjectStore::didChange, session->record().get());
    EXPECT_EQ(shown->overviewLoads(), before + 1);

    shown->show();
    settle();
    EXPECT_EQ(shown->overviewLoads(), before + 2) << "one loop again once shown";
    session->setRecord(nullptr);
    settle();
    EXPECT_EQ(shown->overviewLoads(), before + 3) << "a new loop for the record's new identity";
    hub.post(ProjectStore::didChange, &stranger);
    EXPECT_EQ(shown->overviewLoads(), before + 4) << "without a record every store's change counts";
    EXPECT_EQ(shown->lifecycle().overview(), LifecycleOverview{});
}

TEST_F(WorkspaceViewTest, LeavingForAPageOrComingBackReloadsTheCatalogThenTheOverview)
{
    session->setSection(S::conversations);
    int finished = 0;
    auto shown = countedView(*session, finished);
    ASSERT_TRUE(testing::waitUntil([&] { return finished >= 1; }));

    struct Case {
        const char *trigger;
        std::function<void()> act;
    };
    const std::vector<Case> cases{
        {"leaving for Home", [&] { session->navigate(S::home); }},
        {"leaving for Planning", [&] { session->navigate(S::planning); }},
        {"activation", [] { Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive); }},
    };
    for (const Case &c : cases) {
        const int catalogs = shown->catalogLoads();
        const int overviews = shown->overviewLoads();
        c.act();
        QCoreApplication::processEvents();
        EXPECT_EQ(shown->catalogLoads(), catalogs + 1) << c.trigger;
        if (shown->catalog().loading()) {
            EXPECT_EQ(shown->overviewLoads(), overviews) << c.trigger << ": the overview waits for the catalog";
        }
        EXPECT_TRUE(testing::waitUntil([&] { return shown->overviewLoads() == overviews + 1; })) << c.trigger;
        settle();
    }

    const int catalogs = shown->catalogLoads();
    const int overviews = shown->overviewLoads();
    session->navigate(S::conversations);
    settle();
    EXPECT_EQ(shown->catalogLoads(), catalogs);
    EXPECT_EQ(shown->overviewLoads(), overviews) << "entering the conversations reloads nothing";
}

TEST_F(WorkspaceViewTest, PeeksDimTheHeaderAndStatusBarAndAClickThereClosesTheTopmost)
{
    auto shown = view(*session);
    EXPECT_EQ(LifecyclePeekDim::of(shown->page()), &shown->peekDim()) << "published to the pages";
    EXPECT_EQ(LifecyclePeekDim::of(shown->header()), &shown->peekDim());
    int closed = 0;
    shown->peekDim().show(QUuid::createUuid(), [&] { ++closed; });
    QCoreApplication::processEvents();
    for (LifecyclePeekDimming *dimming : {shown->headerDimming(), shown->statusDimming()}) {
        ASSERT_NE(dimming, nullptr);
        EXPECT_TRUE(dimming->isVisible());
        EXPECT_EQ(dimming->size(), dimming->parentWidget()->size()) << "covers its strip";
    }
    testing::mouseClick(shown->headerDimming(), Qt::LeftButton, {}, QPoint(40, 10));
    EXPECT_EQ(closed, 1) << "a click on the dimmed header closes the peek";
}

TEST_F(WorkspaceViewTest, TheOverviewsPeekRisesOverTheWindowAndAClickOnItsDimmedHeaderClearsIt)
{
    auto shown = view(*session);
    ASSERT_TRUE(session->record());
    ASSERT_NE(shown->decisionPeek(), nullptr);
    EXPECT_EQ(shown->decisionPeek()->popout(), nullptr) << "no input named, no card";

    shown->lifecycle().setPeek(QUuid::createUuid());
    QCoreApplication::processEvents();
    ASSERT_NE(shown->decisionPeek()->popout(), nullptr);
    EXPECT_TRUE(shown->headerDimming()->isVisible()) << "the decision peek dims the window's chrome";
    EXPECT_TRUE(shown->decisionPeek()->peek().geometry().contains(shown->projectManagerDock()->geometry()))
        << "it lies over the dock";

    testing::mouseClick(shown->headerDimming(), Qt::LeftButton, {}, QPoint(40, 10));
    QCoreApplication::processEvents();
    EXPECT_EQ(shown->lifecycle().peek(), std::nullopt) << "the overview follows the closed peek";
}

TEST_F(WorkspaceViewTest, HidingTheTerminalKeepsItsProcessAndTheSameTerminalComesBack)
{
    auto shown = view(*session);
    WorkspaceTerminalArea *area = shown->terminalArea();
    ASSERT_NE(area, nullptr);
    session->setTerminal(nullptr);
    settle();
    EXPECT_FALSE(area->isVisible()) << "no terminal, no area";

    const std::shared_ptr<TerminalSession> terminal = session->newTerminalSession(project, environment, std::string("cat"));
    ASSERT_NE(terminal, nullptr);
    session->setTerminal(terminal);
    session->setShowTerminal(true);
    settle();
    ASSERT_TRUE(area->isVisible());
    ASSERT_NE(area->pane(), nullptr);
    const QPointer<TerminalPane> pane = area->pane();
    EXPECT_GE(pane->parentWidget()->height(), WorkspaceTerminalArea::minimumPaneHeight);
    EXPECT_LE(pane->parentWidget()->height(), WorkspaceTerminalArea::maximumPaneHeight);
    EXPECT_EQ(area->hideButton()->toolTip(), QString::fromLatin1(WorkspaceTerminalArea::hideHelp));

    area->hideButton()->click();
    settle();
    EXPECT_FALSE(session->showTerminal());
    EXPECT_FALSE(area->isVisible());
    EXPECT_EQ(session->terminal(), terminal) << "the terminal and its process stay";
    EXPECT_TRUE(terminal->running());
    session->setShowTerminal(true);
    settle();
    EXPECT_TRUE(area->isVisible());
    EXPECT_EQ(area->pane(), pane.data()) << "the same terminal in the same pane";
}

// A terminal the person opens (Terminal › Open Terminal, Ctrl+Shift+T)
// takes the keyboard, when it starts and when it was already running, so
// what they type next goes to it.
TEST_F(WorkspaceViewTest, AnOpenedTerminalTakesTheKeyboard)
{
    auto shown = view(*session);
    QApplication::setActiveWindow(shown.get());
    ASSERT_TRUE(testing::waitForWindowActive(shown.get()));
    WorkspaceTerminalArea *area = shown->terminalArea();
    ASSERT_NE(area, nullptr);
    for (const char *when : {"starting", "running already"}) {
        SCOPED_TRACE(when);
        // The focus is elsewhere in the window first.
        focusFirstControl(*shown);
        ASSERT_TRUE(QApplication::focusWidget());
        session->startTerminal();
        settle();
        ASSERT_NE(area->pane(), nullptr);
        EXPECT_TRUE(area->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), &area->pane()->view());
    }
    // Closed with its own button, the terminal gives the keyboard back to
    // what had it before, not to the next control along (the status bar).
    focusFirstControl(*shown);
    QWidget *before = QApplication::focusWidget();
    ASSERT_TRUE(before);
    session->startTerminal();
    settle();
    ASSERT_EQ(QApplication::focusWidget(), &area->pane()->view());
    testing::mouseClick(area->hideButton(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(area->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), before);
    session->terminal()->stop();
}

TEST_F(WorkspaceViewTest, EachSelectionGetsAFreshConversationViewAndNoneAnInvitation)
{
    auto first = listConversation(*root, "First", project.string());
    auto second = listConversation(*root, "Second", project.string());
    session->setSection(S::conversations);
    session->setSelection(std::nullopt);
    auto shown = view(*session);
    ConversationsSection *section = shown->conversations();
    ASSERT_NE(section, nullptr);
    ASSERT_NE(section->emptyState(), nullptr);
    EXPECT_NE(named(*section->emptyState(), "newConversation"), nullptr);
    EXPECT_NE(named(*section->emptyState(), "openProject"), nullptr);
    EXPECT_GE(section->sidebar()->width(), ConversationsSection::sidebarMinimum);
    EXPECT_LE(section->sidebar()->width(), ConversationsSection::sidebarMaximum);

    session->setSelection(first->id());
    settle();
    QPointer<ConversationView> firstView = section->conversationView();
    ASSERT_TRUE(firstView);
    EXPECT_EQ(firstView->runtime(), first);
    session->setSelection(second->id());
    settle();
    EXPECT_FALSE(firstView) << "the earlier view is gone";
    ASSERT_NE(section->conversationView(), nullptr);
    EXPECT_EQ(section->conversationView()->runtime(), second);
    EXPECT_FALSE(section->conversationView()->options().preview);
}

// Moving through the conversation list with the arrow keys opens each
// conversation in turn while the list keeps the keyboard: the opened one's
// message box does not take it, or every step back to the list would take a
// dozen Shift+Tabs.
TEST_F(WorkspaceViewTest, TheConversationListKeepsTheKeyboardWhileThePersonMovesThroughIt)
{
    for (const char *title : {"First", "Second", "Third"})
        listConversation(*root, title, project.string());
    session->setSection(S::conversations);
    auto shown = view(*session);
    QApplication::setActiveWindow(shown.get());
    ASSERT_TRUE(testing::waitForWindowActive(shown.get()));
    ConversationsSection *section = shown->conversations();
    ASSERT_NE(section, nullptr);
    auto *sidebar = section->sidebar()->findChild<ConversationSidebar *>();
    ASSERT_NE(sidebar, nullptr);
    // The list's first conversation opened, as a click on it opens it.
    for (int row = 0; row < sidebar->rows().rowCount(); ++row)
        if (const auto &runtime = sidebar->rows().row(row).runtime) {
            session->setSelection(runtime->id());
            break;
        }
    settle();
    QWidget *list = sidebar->list();
    list->setFocus(Qt::TabFocusReason);
    const auto openedID = [section] {
        return section->conversationView() ? section->conversationView()->runtime()->id() : QUuid();
    };
    for (int press = 1; press <= 2; ++press) {
        SCOPED_TRACE(press);
        const QUuid before = openedID();
        testing::keyClick(list, Qt::Key_Down);
        ASSERT_TRUE(testing::waitUntil([&] { return !openedID().isNull() && openedID() != before; }))
            << "the press opened the next conversation";
        settle();
        EXPECT_EQ(QApplication::focusWidget(), list);
    }
}

TEST_F(WorkspaceViewTest, WithoutAProjectPagesAskForOneAndMissingPagesSayWhy)
{
    root->setSection(S::conversations);
    auto shown = view(*root);
    ConversationsSection *section = shown->conversations();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(named(*section->emptyState(), "newConversation"), nullptr);
    EXPECT_NE(named(*section->emptyState(), "openProject"), nullptr);

    for (S prompting : {S::patterns, S::principles, S::git}) {
        root->navigate(prompting);
        settle();
        EXPECT_EQ(shown->page()->objectName(), QStringLiteral("openProjectPrompt"));
    }
    root->navigate(S::planning);
    settle();
    ASSERT_EQ(shown->page()->objectName(), QStringLiteral("pageMissing"));
    EXPECT_EQ(named<QLabel>(*shown->page(), "unavailableTitle")->text(), QStringLiteral("Planning"));
    EXPECT_EQ(named<QLabel>(*shown->page(), "unavailableDescription")->text(),
              QString::fromLatin1(WorkspaceView::pageMissing));

    auto withProject = view(*session);
    session->navigate(S::git);
    settle();
    EXPECT_EQ(withProject->page()->objectName(), QStringLiteral("pageMissing"));
}

// The header and the status bar drawn after the appearance changed under an
// open window, the way the appearance setting changes it, are those of a
// window opened in the new appearance.
TEST_F(WorkspaceViewTest, TheHeaderAndTheStatusBarFollowAnAppearanceChangeAtOnce)
{
    const QPalette before = QGuiApplication::palette();
    const auto strips = [](WorkspaceView &shown) {
        return std::pair(shown.header()->grab().toImage(), shown.statusBar()->grab().toImage());
    };
    for (const auto &[from, to] : {std::pair(ColourScheme::light, ColourScheme::dark),
                                   std::pair(ColourScheme::dark, ColourScheme::light)}) {
        SCOPED_TRACE(to == ColourScheme::dark ? "to dark" : "to light");
        QGuiApplication::setPalette(Appearance::palette(to));
        auto fresh = view(*session);
        const auto expected = strips(*fresh);
        fresh.reset();
        QGuiApplication::setPalette(Appearance::palette(from));
        auto open = view(*session);
        QGuiApplication::setPalette(Appearance::palette(to));
        settle();
        const auto followed = strips(*open);
        EXPECT_TRUE(followed.first == expected.first) << "the header";
        EXPECT_TRUE(followed.second == expected.second) << "the status bar";
    }
    QGuiApplication::setPalette(before);
}

// The section's tab that the header shows now.
SectionTab *shownTab(const WorkspaceView &view, S section)
{
    for (SectionTab *tab : view.header()->findChildren<SectionTab *>())
        if (tab->section() == section && tab->isVisible())
            return tab;
    return nullptr;
}

// Choosing a section makes the tab strip anew. The focus stays on the tab
// it was chosen with, ringed where the keyboard chose it, so that Tab goes
// on from there to the next tab rather than from the first one again.
TEST_F(WorkspaceViewTest, ASectionTabChosenFromTheKeyboardOrTheMouseKeepsTheFocus)
{
    const ReadingTabOrder readingOrder;
    const FocusRing ring;
    struct Case {
        const char *name;
        std::function<void(QWidget *tab)> choose;
        Qt::FocusReason reason;
    };
    const Case cases[] = {
        {"Space", [](QWidget *tab) { testing::keyClick(tab, Qt::Key_Space); }, Qt::TabFocusReason},
        {"Return", [](QWidget *tab) { testing::keyClick(tab, Qt::Key_Return); }, Qt::TabFocusReason},
        {"Enter", [](QWidget *tab) { testing::keyClick(tab, Qt::Key_Enter, Qt::KeypadModifier); }, Qt::TabFocusReason},
        {"a click", [](QWidget *tab) { testing::mouseClick(tab, Qt::LeftButton); }, Qt::MouseFocusReason},
    };
    auto shown = view(*session);
    QApplication::setActiveWindow(shown.get());
    ASSERT_TRUE(testing::waitForWindowActive(shown.get()));
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        session->navigate(S::home);
        settle();
        SectionTab *tests = shownTab(*shown, S::tests);
        ASSERT_NE(tests, nullptr);
        // As the person puts it there, from wherever it was.
        if (QWidget *before = QApplication::focusWidget())
            before->clearFocus();
        tests->setFocus(test.reason);
        test.choose(tests);
        settle();
        ASSERT_EQ(session->section(), S::tests);
        const auto *focused = qobject_cast<SectionTab *>(QApplication::focusWidget());
        ASSERT_NE(focused, nullptr) << "the focus is on no tab";
        EXPECT_EQ(focused, shownTab(*shown, S::tests));
        EXPECT_EQ(ring.ringed() == focused, test.reason != Qt::MouseFocusReason);
    }
    testing::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), shownTab(*shown, S::surfaces)) << "the next tab";
}

// The Planning page reads its record again every 5 s and after each of its
// changes, and shows a new list each time. The row the keyboard is on, or
// its actions button, keeps the focus and its ring through it, wherever the
// new list puts the row; Shift+Tab then walks back through the rows as the
// list shows them, not to the status bar at the window's end.
TEST_F(WorkspaceViewTest, ThePlanningRowTheKeyboardIsOnKeepsTheFocusThroughAReload)
{
    const ReadingTabOrder readingOrder;
    const FocusRing ring;
    ProjectStore &record = *session->record();
    insertItem("Login page", ItemPriority::low, 0);
    insertItem("Dark mode", ItemPriority::low, 1);
    testing::RecordingDocuments documents;
    auto shown = lifecycleView(documents);
    session->navigate(S::planning);
    settle();
    auto *page = qobject_cast<LifecyclePlanningPage *>(shown->page());
    ASSERT_NE(page, nullptr);
    auto *table = page->findChild<LifecycleTable *>(QStringLiteral("planningTable"));
    ASSERT_NE(table, nullptr);
    const auto rowsShown = [&](std::vector<QString> titles) {
        return testing::waitUntil([&] {
            if (!page->loader().value() || page->loader().value()->snapshot->rows.size() != titles.size())
                return false;
            for (std::size_t index = 0; index < titles.size(); ++index)
                if (!table->row(int(index)) || table->row(int(index))->accessibleName() != titles[index])
                    return false;
            return true;
        });
    };
    ASSERT_TRUE(rowsShown({QStringLiteral("Login page"), QStringLiteral("Dark mode")}));
    QWidget *login = table->row(0);
    auto *actions = login->findChild<LifecycleParts::MoreMenu *>();
    ASSERT_NE(actions, nullptr);
    login->setFocus(Qt::TabFocusReason);
    testing::keyClick(login, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), actions);

    struct Reload {
        const char *name;
        std::function<void()> cause;
        std::vector<QString> titles;
    };
    int published = 0;
    QObject::connect(&page->loader(), &LifecycleLoading::published, page, [&published] { ++published; });
    const Reload reloads[] = {
        {"a new item below the row", [&] { insertItem("Search", ItemPriority::low, 2); },
         {QStringLiteral("Login page"), QStringLiteral("Dark mode"), QStringLiteral("Search")}},
        {"a new item above the row", [&] { insertItem("Outage", ItemPriority::high, 0); },
         {QStringLiteral("Outage"), QStringLiteral("Login page"), QStringLiteral("Dark mode"),
          QStringLiteral("Search")}},
    };
    for (const Reload &reload : reloads) {
        SCOPED_TRACE(reload.name);
        const int before = published;
        const QPointer<QWidget> other = table->row(reload.titles.size() == 3 ? 1 : 2);
        reload.cause();
        hub.post(ProjectStore::didChange, &record);
        ASSERT_TRUE(testing::waitUntil([&] { return published > before; }));
        ASSERT_TRUE(rowsShown(reload.titles));
        settle();
        EXPECT_TRUE(other) << "the other rows, which show the same, are shown again";
        EXPECT_EQ(QApplication::focusWidget(), actions) << "the focus stays on the actions";
        EXPECT_EQ(ring.ringed(), actions);
    }
    ASSERT_EQ(table->row(1), login) << "the same row, at its new place";
    testing::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), login);
    EXPECT_EQ(ring.ringed(), login);
    testing::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), table->row(0)->findChild<LifecycleParts::MoreMenu *>())
        << "the actions of the new row above";
}

// A page's scrolling column is no stop of the Tab chain of its own: the
// stop would show no focus and do nothing with the keys its controls would
// not. Tab goes round the window through every page's controls without
// resting on a column around them.
TEST_F(WorkspaceViewTest, TabGoesThroughEveryPageWithoutStoppingOnAColumnAroundItsControls)
{
    const ReadingTabOrder readingOrder;
    const FocusRing ring;
    insertItem("Login page", ItemPriority::low, 0);
    write(project / ".quorl" / "patterns" / "errors.md",
          "---\nname: Errors\ndescription: About errors\n---\n\nReport the cause.\n");
    testing::RecordingDocuments documents;
    auto shown = lifecycleView(documents);
    for (const S section : allWorkspaceSections()) {
        SCOPED_TRACE(std::string(rawValue(section)));
        session->navigate(section);
        settle();
        // The page's record and files load on other threads; its controls
        // are all made once the page has stopped changing for a while.
        int made = -1;
        int still = 0;
        testing::waitUntil([&] {
            const int now = int(shown->findChildren<QWidget *>().size());
            still = now == made ? still + 1 : 0;
            made = now;
            return still == 20;
        });
        QWidget *page = shown->page();
        ASSERT_NE(page, nullptr);
        for (QWidget *stop : testing::tabStopsAfter(*shownTab(*shown, S::home), 300))
            if (page->isAncestorOf(stop)) {
                EXPECT_FALSE(testing::columnOfControls(*stop, *page))
                    << stop->objectName().toStdString() << " takes a stop of its own before its controls";
            }
    }
}

// A section's shortcut pressed inside a page replaces the page and the
// control that had the focus with it. The focus goes on into the new page,
// ringed: to its search field where it has one, else to its first control;
// a page with nothing to stop at leaves it on what names the section in the
// header rather than on nothing, from where Tab would start at the window's
// first control and Shift+Tab at its last.
TEST_F(WorkspaceViewTest, ASectionChosenFromInsideAPageTakesTheFocusIntoTheNewPage)
{
    const ReadingTabOrder readingOrder;
    const FocusRing ring;
    session->setSection(S::home);
    auto shown = view(*session);
    shown->setSectionPages([](AppModel &, S section, const WorkspacePageInputs &, QWidget *parent) -> QWidget * {
        auto *page = new QWidget(parent);
        page->setObjectName(QStringLiteral("madePage"));
        auto *column = new QVBoxLayout(page);
        if (section != S::stories)
            column->addWidget(new QPushButton(QStringLiteral("In the page")));
        if (section == S::planning)
            column->addWidget(new QLineEdit);
        return page;
    });
    QApplication::setActiveWindow(shown.get());
    ASSERT_TRUE(testing::waitForWindowActive(shown.get()));
    struct Case {
        S section;
        const char *takes;
        std::function<bool(QWidget *focused)> expected;
    };
    const Case cases[] = {
        {S::git, "its first control",
         [&](QWidget *focused) { return qobject_cast<QPushButton *>(focused) && shown->page()->isAncestorOf(focused); }},
        {S::planning, "its search field, after a button",
         [&](QWidget *focused) { return qobject_cast<QLineEdit *>(focused) && shown->page()->isAncestorOf(focused); }},
        {S::stories, "its tab, the page having nothing to stop at",
         [&](QWidget *focused) { return focused == shownTab(*shown, S::stories); }},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.takes);
        session->navigate(S::home);
        settle();
        auto *inPage = shown->page()->findChild<QPushButton *>();
        ASSERT_NE(inPage, nullptr);
        inPage->setFocus(Qt::TabFocusReason);
        session->navigate(test.section);
        settle();
        ASSERT_EQ(session->section(), test.section);
        QWidget *focused = QApplication::focusWidget();
        ASSERT_NE(focused, nullptr) << "the focus is on nothing";
        EXPECT_TRUE(test.expected(focused)) << focused->metaObject()->className();
        EXPECT_EQ(ring.ringed(), focused);
    }
    testing::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), shownTab(*shown, S::epics)) << "the next tab";
}

// F6 and Shift+F6 go round the window's regions, as on the desktop: the
// header, the page and the status bar (the project manager's card, closed
// here, comes between the last two while it is open), each entered at its
// first control.
TEST_F(WorkspaceViewTest, F6GoesRoundTheHeaderThePageTheProjectManagerAndTheStatusBar)
{
    session->setSection(S::home);
    auto shown = view(*session);
    shown->setSectionPages([](AppModel &, S, const WorkspacePageInputs &, QWidget *parent) -> QWidget * {
        auto *page = new QWidget(parent);
        auto *column = new QVBoxLayout(page);
        column->addWidget(new QPushButton(QStringLiteral("In the page")));
        return page;
    });
    QApplication::setActiveWindow(shown.get());
    ASSERT_TRUE(testing::waitForWindowActive(shown.get()));
    settle();
    const auto region = [&shown]() -> std::string {
        const QWidget *focused = QApplication::focusWidget();
        const std::pair<const char *, QWidget *> regions[] = {{"header", shown->header()},
                                                              {"page", shown->page()},
                                                              {"project manager", shown->projectManagerDock()},
                                                              {"status bar", shown->statusBar()}};
        for (const auto &[name, widget] : regions)
            if (focused && widget && (widget == focused || widget->isAncestorOf(focused)))
                return name;
        return focused ? focused->metaObject()->className() : "nothing";
    };
    const auto press = [](Qt::KeyboardModifiers modifiers) {
        testing::keyClick(QApplication::focusWidget(), Qt::Key_F6, modifiers);
    };
    shownTab(*shown, S::tests)->setFocus(Qt::TabFocusReason);
    for (const auto &[modifiers, lands] : std::initializer_list<std::pair<Qt::KeyboardModifiers, const char *>>{
             {Qt::NoModifier, "page"}, {Qt::NoModifier, "status bar"}, {Qt::NoModifier, "header"},
             {Qt::ShiftModifier, "status bar"}, {Qt::ShiftModifier, "page"}}) {
        press(modifiers);
        EXPECT_EQ(region(), lands);
    }
}

TEST_F(WorkspaceViewTest, CannotBeMadeSmallerThanItsMinimum)
{
    auto shown = view(*session);
    EXPECT_EQ(shown->minimumSize(), QSize(1100, 650));
    shown->resize(800, 400);
    EXPECT_GE(shown->width(), 1100);
    EXPECT_GE(shown->height(), 650);
}

} // namespace
} // namespace quorl

namespace quorl {
namespace {

class WorkspaceStatusBarTest : public ::testing::Test, protected testing::AppModelFixture {
protected:
    WorkspaceStatusBarTest()
    {
        project = makeProject("shop");
        root = makeRoot(false);
        session = root->openSession(project);
    }

    static QStringList items(QMenu &menu)
    {
        QStringList texts;
        for (QAction *action : menu.actions())
            texts << action->text();
        return texts;
    }

    fs::path project;
    std::unique_ptr<AppModel> root;
    AppModel *session = nullptr;
    SceneRegistry scenes;
};

TEST_F(WorkspaceStatusBarTest, NamesTheProjectAndOffersTheEditorOnlyWhenInstalled)
{
    std::optional<fs::path> editor;
    {
        // Without the project settings window in this build its icon and
        // menu item would do nothing, so neither is there.
        WorkspaceStatusBar undeclared(*session, &scenes, {}, [&] { return editor; });
        EXPECT_TRUE(undeclared.findChild<QWidget *>(QStringLiteral("openProjectSettings"))->isHidden());
        std::unique_ptr<QMenu> menu(undeclared.projectMenu(nullptr));
        EXPECT_EQ(items(*menu), (QStringList{QStringLiteral("Open Project Folder"), QStringLiteral("Open Project…"),
                                            QStringLiteral("Recent Projects…")}));
    }
    scenes.declare({QStringLiteral("project-settings"), QStringLiteral("Settings"), SceneKind::windowGroup, QSize(),
                    QSize(), SceneStyle::standard, nullptr});
    WorkspaceStatusBar bar(*session, &scenes, {}, [&] { return editor; });
    EXPECT_FALSE(bar.findChild<QWidget *>(QStringLiteral("openProjectSettings"))->isHidden());
    EXPECT_EQ(WorkspaceStatusBar::projectTitle(*session), QStringLiteral("shop"));
    EXPECT_EQ(WorkspaceStatusBar::projectHelp(*session),
              QStringLiteral("Project settings · ~/shop"));
    EXPECT_EQ(bar.openElsewhereButtons().size(), 2u);
    std::unique_ptr<QMenu> menu(bar.projectMenu(nullptr));
    EXPECT_EQ(items(*menu), (QStringList{QStringLiteral("Project Settings"), QStringLiteral("Open Project Folder"),
                                        QStringLiteral("Open Project…"), QStringLiteral("Recent Projects…")}));

    editor = fs::path("/usr/share/applications/code.desktop");
    Q_EMIT qGuiApp->applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(bar.openElsewhereButtons().size(), 3u) << "found again once the application is active";
    menu.reset(bar.projectMenu(nullptr));
    EXPECT_EQ(items(*menu), (QStringList{QStringLiteral("Project Settings"), QStringLiteral("Open Project Folder"),
                                        QStringLiteral("Open in VS Code"), QStringLiteral("Open Project…"),
                                        QStringLiteral("Recent Projects…")}));
}

// The right-hand group keeps its natural width and the project's name gives
// way: with a long name the Claude account shrank to "Claude: ⚠ …", and
// "Not signed in" could not be read on a 1280-point screen.
TEST_F(WorkspaceStatusBarTest, ALongProjectNameGivesWayToTheAccounts)
{
    const fs::path longNamed = makeProject(std::string(200, 'n'));
    AppModel *longSession = root->openSession(longNamed);
    WorkspaceStatusBar bar(*longSession, &scenes, {}, [] { return std::nullopt; });
    bar.resize(1280, bar.height());
    bar.show();
    QCoreApplication::processEvents();
    for (QWidget *account : {static_cast<QWidget *>(bar.claudeAccount()), static_cast<QWidget *>(bar.registryButton())})
        EXPECT_GE(account->width(), account->sizeHint().width()) << account->objectName().toStdString();
    QWidget *name = bar.findChild<QWidget *>(QStringLiteral("projectButton"));
    EXPECT_LT(name->width(), name->sizeHint().width());
}

// The accounts' leads are the bar's text colour faded; on the blue project
// colour the fade read at 3.1:1.
TEST_F(WorkspaceStatusBarTest, TheAccountLeadsReadOnEveryProjectColour)
{
    WorkspaceStatusBar bar(*session, &scenes, {}, [] { return std::nullopt; });
    for (const ColourSwatches::Swatch &swatch : ColourSwatches::swatches()) {
        const ProjectPalette palette(swatch.value);
        bar.setColours(palette.background, palette.foreground);
        for (const QColor &lead : {bar.claudeAccount()->leadColour(), bar.registryButton()->leadColour()}) {
            EXPECT_GE(contrastRatio(lead, palette.background), 4.5) << swatch.name;
            EXPECT_LT(lead.alphaF(), palette.foreground.alphaF()) << swatch.name << ": still fainter";
        }
    }
}

// The header and the status bar paint the project's colour behind their
// controls, and the ring is that colour too: measured against the window's
// ground instead, it held its contrast there and could not be seen. A shade
// of that colour at the least contrast read as faint there: the ring holds
// as much as the bar's words do.
TEST_F(WorkspaceStatusBarTest, TheFocusRingShowsOnTheHeaderAndTheBarInEveryProjectColour)
{
    QWidget window;
    auto *header = new WorkspaceHeader(*session, &window);
    auto *bar = new WorkspaceStatusBar(*session, &scenes, {}, [] { return std::nullopt; }, &window);
    std::vector<ProjectPalette> palettes{ProjectPalette()};
    for (const ColourSwatches::Swatch &swatch : ColourSwatches::swatches())
        palettes.emplace_back(swatch.value);
    for (const ProjectPalette &palette : palettes) {
        SCOPED_TRACE(palette.background.name().toStdString());
        header->setColours(palette.background, palette.foreground);
        bar->setColours(palette.background, palette.foreground);
        FocusRing::setWindowColour(window, palette == ProjectPalette() ? QColor() : palette.background);
        int controls = 0;
        for (QWidget *strip : {static_cast<QWidget *>(header), static_cast<QWidget *>(bar)})
            for (QWidget *control : strip->findChildren<QWidget *>())
                if (control->focusPolicy() & Qt::TabFocus) {
                    ++controls;
                    EXPECT_GE(contrastRatio(FocusRing::colourOn(*control), palette.background),
                              ProjectPalette::textContrast)
                        << control->objectName().toStdString() << " in " << strip->objectName().toStdString();
                }
        EXPECT_GT(controls, 8);
    }
}

TEST_F(WorkspaceStatusBarTest, AWindowWithoutAProjectSaysSoAndOpensNothing)
{
    int reveals = 0;
    const WorkspaceStatusBar::ProjectActions actions{[&] { ++reveals; }, [&] { ++reveals; }};
    const auto installed = [] { return std::optional<fs::path>("/usr/bin/code"); };
    WorkspaceStatusBar bare(*root, &scenes, actions, installed);
    EXPECT_EQ(WorkspaceStatusBar::projectTitle(*root), QStringLiteral("No project open"));
    EXPECT_EQ(WorkspaceStatusBar::projectHelp(*root), QStringLiteral("No project open"));
    EXPECT_FALSE(bare.openElsewhere()->isEnabled());
    std::unique_ptr<QMenu> menu(bare.projectMenu(nullptr));
    for (QAction *action : menu->actions())
        if (action->text().startsWith(QStringLiteral("Open Project Folder"))
            || action->text() == QStringLiteral("Open in VS Code"))
            action->trigger();
    EXPECT_EQ(reveals, 0);

    WorkspaceStatusBar bar(*session, &scenes, actions, installed);
    for (QWidget *button : bar.openElsewhereButtons())
        qobject_cast<QAbstractButton *>(button)->click();
    EXPECT_EQ(reveals, 2);
}

TEST_F(WorkspaceStatusBarTest, TheEnvironmentsItemCountsThemAndTheirDisk)
{
    struct Case {
        int count;
        std::int64_t diskKB;
        const char *text;
        const char *help;
    };
    const std::vector<Case> cases{
        {0, 0, "0 envs", EnvironmentsItem::noneHelp},
        {-1, 500, "-1 envs", EnvironmentsItem::noneHelp},
        {1, 0, "1 env · 0 GB", "1 environment, taking 0 GB beyond the repository"},
        {3, 1'572'864, "3 envs · 1.5 GB", "3 environments, taking 1.5 GB beyond the repository"},
        {4, 12'900'000, "4 envs · 12 GB", "4 environments, taking 12 GB beyond the repository"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EnvironmentsItem::environmentsText(c.count, c.diskKB), QString::fromUtf8(c.text));
        EXPECT_EQ(EnvironmentsItem::environmentsHelp(c.count, c.diskKB), QString::fromUtf8(c.help));
    }

    WorkspaceStatusBar bar(*session, &scenes, {}, [] { return std::nullopt; });
    bar.setEnvironments(2, 0);
    EXPECT_EQ(bar.environmentsItem()->text(), QStringLiteral("2 envs · 0 GB"));
    EXPECT_EQ(bar.environmentsItem()->toolTip(), QStringLiteral("2 environments, taking 0 GB beyond the repository"));

    std::vector<std::string> opened;
    bar.environmentsItem()->click();
    scenes.declare(Scene{QStringLiteral("environments"), QStringLiteral("Environments"), SceneKind::windowGroup,
                         QSize(), QSize(), SceneStyle::standard, [&](const std::optional<WindowValue> &value) {
                             opened.push_back(value ? value->identity.toStdString() : std::string());
                             return new QWidget;
                         }});
    bar.environmentsItem()->click();
    ASSERT_EQ(opened.size(), 1u) << "opens once the window exists";
    EXPECT_NE(opened[0].find("shop"), std::string::npos);
    WorkspaceStatusBar bare(*root, &scenes, {}, [] { return std::nullopt; });
    bare.environmentsItem()->click();
    EXPECT_EQ(opened.size(), 1u) << "nothing without a project";
    for (QWidget *window : scenes.windows(QStringLiteral("environments")))
        delete window;
}

// The project button, the gearshape and the menu's first item all open the
// project's settings window, and only for a window with a project.
TEST_F(WorkspaceStatusBarTest, ProjectSettingsOpenFromTheButtonTheIconAndTheMenu)
{
    std::vector<std::string> opened;
    const auto declare = [&](const char *identifier) {
        scenes.declare(Scene{QString::fromLatin1(identifier), QString::fromLatin1(identifier), SceneKind::windowGroup,
                             QSize(), QSize(), SceneStyle::standard, [&, identifier](const std::optional<WindowValue> &value) {
                                 opened.push_back(std::string(identifier) + " "
                                                  + (value ? value->identity.toStdString() : std::string()));
                                 return new QWidget;
                             }});
    };
    WorkspaceStatusBar bar(*session, &scenes, {}, [] { return std::nullopt; });
    WorkspaceStatusBar bare(*root, &scenes, {}, [] { return std::nullopt; });
    // An open window is only raised again, so each way closes it after.
    const auto closeAll = [&] {
        for (QWidget *window : scenes.windows(QStringLiteral("project-settings")))
            delete window;
    };
    const auto openAll = [&](WorkspaceStatusBar &target) {
        qobject_cast<QAbstractButton *>(target.projectButton())->click();
        closeAll();
        qobject_cast<QAbstractButton *>(target.openElsewhereButtons().front())->click();
        closeAll();
        std::unique_ptr<QMenu> menu(target.projectMenu(nullptr));
        menu->actions().front()->trigger();
        closeAll();
    };
    openAll(bar);
    EXPECT_TRUE(opened.empty()) << "nothing until the window is declared";
    declare("project-settings");
    openAll(bar);
    ASSERT_EQ(opened.size(), 3u);
    for (const std::string &entry : opened)
        EXPECT_NE(entry.find("project-settings "), std::string::npos) << entry;
    EXPECT_NE(opened[0].find("shop"), std::string::npos) << opened[0];
    openAll(bare);
    EXPECT_EQ(opened.size(), 3u) << "nothing without a project";

    declare("app-guide");
    declare("app-settings");
    opened.clear();
    bar.helpButton()->click();
    bar.settingsButton()->click();
    bar.registryButton()->click();
    EXPECT_EQ(opened, (std::vector<std::string>{"app-guide ", "app-settings ", "app-settings "}));
    EXPECT_EQ(bar.helpButton()->toolTip(), QStringLiteral("How Quorl works"));
    EXPECT_EQ(bar.helpButton()->accessibleName(), QStringLiteral("Help"));
    EXPECT_EQ(bar.settingsButton()->toolTip(), QStringLiteral("Settings"));
    for (const char *scene : {"project-settings", "app-guide", "app-settings"})
        for (QWidget *window : scenes.windows(QString::fromLatin1(scene)))
            delete window;
}

// The registry part names who is signed in, and says so in orange while
// the test registry is in use.
TEST_F(WorkspaceStatusBarTest, TheRegistryAccountShowsWhoIsSignedInAndWhichRegistry)
{
    struct NameCase {
        std::optional<RegistryUser> user;
        const char *name;
    };
    const std::vector<NameCase> names{
        {std::nullopt, "Sign in"},
        {RegistryUser{"u1", std::nullopt, std::nullopt}, "Sign in"},
        {RegistryUser{"u1", std::string("Ann"), std::nullopt}, "Ann"},
        {RegistryUser{"u1", std::string("Ann"), std::string("ann@example.com")}, "ann@example.com"},
    };
    for (const NameCase &entry : names)
        EXPECT_EQ(WorkspaceStatusBar::registryName(entry.user), QString::fromLatin1(entry.name)) << entry.name;

    WorkspaceStatusBar bar(*session, &scenes, {}, [] { return std::nullopt; });
    EXPECT_EQ(bar.registryButton()->lead(), QStringLiteral("Quorl:"));
    EXPECT_EQ(bar.registryButton()->name(), QStringLiteral("Sign in")) << "no account reads as signed out";
    EXPECT_EQ(bar.registryButton()->toolTip(), QStringLiteral("Quorl account"));

    class NoBrowser final : public BrowserDesktop {
    public:
        void openWithDefault(const QUrl &, QObject &caller, DesktopOpenFailed failed) override
    {
        testing::refuseOpening(caller, std::move(failed));
    }
        void alert(const BrowserOpenFailure &) override {}
    } browser;
    testing::ManualClock clock;
    QTemporaryDir folder;
    OwnerFileSecretStore secrets(fs::path(folder.path().toStdString()) / "sign-in.json");
    QSettings defaults(folder.path() + QStringLiteral("/Quorl.conf"), QSettings::IniFormat);
    defaults.setValue(QStringLiteral("registry.useTest"), true);
    const RegistryConfiguration configuration{"127.0.0.1", "client", "audience", "https://127.0.0.1:9/api",
                                              "http://localhost:3000/callback", "https://127.0.0.1:9/test"};
    RegistryAccount account(configuration, {clock, browser, secrets, &defaults, RegistryHTTP(), {}, 3000, {}});
    ASSERT_TRUE(account.usingTest());
    bar.setRegistryAccount(&account);
    bar.show();
    EXPECT_EQ(bar.registryButton()->lead(), QStringLiteral("Quorl test registry:"));
    EXPECT_TRUE(bar.registryButton()->usingTest());
    // The stored sign-in is read off the main thread; until it lands the
    // bar says what it waits for.
    EXPECT_EQ(bar.registryButton()->name(), QStringLiteral("Waiting for the keyring…"));
    testing::runTask(account.restore());
    QCoreApplication::processEvents();
    EXPECT_EQ(bar.registryButton()->name(), QStringLiteral("Sign in"));
    EXPECT_EQ(bar.registryButton()->toolTip(),
              QStringLiteral("Quorl account on the test registry. Switch back in Settings \u203a Debug"));

    // A build without the registry's configuration offers no sign-in.
    RegistryAccount unconfigured(std::nullopt, {clock, browser, secrets, &defaults, RegistryHTTP(), {}, 3000, {}});
    bar.setRegistryAccount(&unconfigured);
    QCoreApplication::processEvents();
    EXPECT_FALSE(bar.registryButton()->isVisible());
    bar.setRegistryAccount(nullptr);
}

TEST_F(WorkspaceStatusBarTest, TheHomeFolderReadsAsATildeInTheTooltip)
{
    const fs::path inside = makeProject("dev/app");
    AppModel *nested = root->openSession(inside);
    ASSERT_NE(nested, nullptr);
    const QString help = WorkspaceStatusBar::projectHelp(*nested);
    EXPECT_TRUE(help.startsWith(QStringLiteral("Project settings · ~"))) << help.toStdString();
    EXPECT_TRUE(help.endsWith(QStringLiteral("/dev/app"))) << help.toStdString();
}

} // namespace
} // namespace quorl
