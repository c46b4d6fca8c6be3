#include "app/conversations/conversation_runtime.h"
#include "app/model/app_shared.h"
#include "app/project_manager.h"
#include "app/workspace_catalog.h"
#include "conversation_tools_fixture.h"
#include "conversations/conversation_git.h"
#include "lifecycle/engine/snapshot/services_board.h"
#include "lifecycle/pages/lifecycle_section_pages.h"
#include "lifecycle/pages/services_section.h"
#include "lifecycle/pages/start_service_sheet.h"
#include "lifecycle/pages/workspace_processes.h"
#include "lifecycle/views/project_manager_command.h"
#include "platform/desktop/link_opener.h"
#include "platform/views/project_manager_action.h"
#include "platform/views/scene_registry.h"
#include "record/setup/service.h"
#include "shell/project_window/workspace_view.h"
#include "support/user_input.h"
#include "support/views/conversation_view_fixture.h"
#include "support/views/recording_documents.h"
#include "support/wait_until.h"
#include "workspace/terminal_session.h"
#include "workspace/views/terminal_emulator_view.h"
#include "workspace/views/terminal_pane.h"
#include "workspace/views/terminal_screen.h"
#include "workspace_kit/workspace_activity_observer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>

#include <fstream>

#include <unistd.h>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class ServicesPageTest : public ConversationToolsTest {
protected:
    void SetUp() override { environment["SHELL"] = "/bin/sh"; }
    void TearDown() override
    {
        if (!session)
            return;
        for (const auto &[id, terminal] : session->serviceTerminals())
            terminal->stop();
        waitUntil([&] {
            return std::none_of(session->serviceTerminals().begin(), session->serviceTerminals().end(),
                                [](const auto &entry) { return entry.second->running(); });
        });
    }

    Service running(std::string name, std::optional<std::string> log = std::nullopt)
    {
        Service record = serviceRecord(std::move(name));
        record.cwd = project.string();
        record.logPath = std::move(log);
        // Alive for as long as the test runs, so the watcher leaves it be.
        record.pid = ::getpid();
        return runTask(store().registerService(std::move(record)));
    }
    static std::string count(const WorkspaceProcesses &page)
    {
        const auto *label = page.findChild<QLabel *>(QStringLiteral("count"));
        return label ? label->text().toStdString() : std::string();
    }
    // Lets queued redraws and finished record reads land, without moving
    // the clock.
    static void settle()
    {
        for (int n = 0; n < 20; ++n)
            QCoreApplication::processEvents();
    }
    fs::path logs() const { return store().url().parent_path() / "logs"; }

    RecordingDocuments documents;
};

TEST_F(ServicesPageTest, RefreshesWhenShownTwoSecondsAfterEachRefreshAndOnNotice)
{
    open();
    running("web");
    WorkspaceProcesses page(*session, documents);
    page.resize(900, 700);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return count(page) == "1 running"; }));

    running("api");
    clock.advance(1900ms);
    settle();
    EXPECT_EQ(count(page), "1 running") << "the loop waits 2 s after a refresh";
    clock.advance(100ms);
    EXPECT_TRUE(waitUntil([&] { return count(page) == "2 running"; }));

    running("db");
    hub.post("quorl.servicesChanged", nullptr);
    EXPECT_TRUE(waitUntil([&] { return count(page) == "3 running"; })) << "the notice refreshes without the clock";

    page.hide();
    running("cache");
    clock.advance(10s);
    hub.post("quorl.servicesChanged", nullptr);
    settle();
    EXPECT_EQ(count(page), "3 running") << "a page off screen refreshes nothing";

    page.show();
    EXPECT_TRUE(waitUntil([&] { return count(page) == "4 running"; })) << "coming back refreshes at once";
}

TEST_F(ServicesPageTest, OpenLogIsOfferedOnlyForAPlainFileInTheProjectItsEnvironmentsOrItsLogsFolder)
{
    open();
    fs::create_directories(logs() / "services");
    const fs::path inside = logs() / "services" / "web-1.log";
    std::ofstream(inside) << "listening\n";
    const fs::path inProject = project / "dev.log";
    std::ofstream(inProject) << "ready\n";
    QTemporaryDir elsewhere;
    const fs::path outside = fs::path(elsewhere.path().toStdString()) / "secret.txt";
    std::ofstream(outside) << "no\n";
    const fs::path environment = fs::path(elsewhere.path().toStdString()) / "env-2";
    fs::create_directories(environment);
    const fs::path inEnvironment = environment / "setup.log";
    std::ofstream(inEnvironment) << "up\n";
    const fs::path link = logs() / "services" / "link.log";
    fs::create_symlink(outside, link);
    running("web", inside.string());
    running("dev", inProject.string());
    running("escape", (logs() / "services" / ".." / ".." / ".." / ".." / "secret.txt").string());
    running("linked", link.string());
    running("missing", (logs() / "services" / "gone.log").string());
    running("folder", (logs() / "services").string());

    WorkspaceProcesses page(*session, documents);
    page.resize(1000, 800);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return count(page) == "6 running"; }));
    settle();
    for (const char *name : {"web", "dev", "escape", "linked", "missing", "folder"}) {
        auto *actions = page.findChild<QWidget *>(QStringLiteral("actions:") + QString::fromUtf8(name));
        ASSERT_NE(actions, nullptr) << name;
        const bool offered = actions->findChild<QPushButton *>(QStringLiteral("openLog")) != nullptr;
        EXPECT_EQ(offered, std::string(name) == "web" || std::string(name) == "dev") << name;
    }
    auto *open = page.findChild<QWidget *>(QStringLiteral("actions:web"))->findChild<QPushButton *>(QStringLiteral("openLog"));
    open->click();
    ASSERT_EQ(documents.opened.size(), 1u);
    EXPECT_EQ(documents.opened.front().toLocalFile().toStdString(), inside.string());

    struct Case {
        fs::path log;
        const char *refusal;
    };
    const std::vector<Case> cases{
        {inside, nullptr},
        {inProject, nullptr},
        {inEnvironment, nullptr},
        {outside, "is not in this project, its environments or its logs folder."},
        {link, "is not in this project, its environments or its logs folder."},
        {logs() / "services" / "gone.log", "is not there."},
        {logs() / "services", "is not a plain file."},
    };
    const std::vector<fs::path> folders{project, environment, logs(), fs::path("/no/such/folder")};
    for (const Case &c : cases) {
        const std::optional<std::string> refusal = serviceLogRefusal(c.log, folders);
        if (!c.refusal)
            EXPECT_EQ(refusal, std::nullopt) << c.log;
        else
            EXPECT_TRUE(refusal && refusal->ends_with(c.refusal)) << c.log << ": " << refusal.value_or("none");
    }
    EXPECT_EQ(page.logFolders(), (std::vector<fs::path>{project, logs()}))
        << "a project without live environments";
}

TEST_F(ServicesPageTest, AnAgentsAddressOpensOnlyThroughTheLinkSchemesAndElseFallsBackToItsPort)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"https://preview.example/app", "https://preview.example/app"},
        {"file:///home/me/.ssh/id_ed25519", "localhost:5173"},
        {"javascript:alert(1)", "localhost:5173"},
        {"smb://server/share", "localhost:5173"},
        {"x-terminal-emulator:run", "localhost:5173"},
    };
    for (const auto &[url, shown] : cases) {
        ServiceRow row;
        row.url = url;
        row.ports = "5173";
        const std::optional<ServicesSection::Link> link = ServicesSection::link(row);
        ASSERT_TRUE(link) << url;
        EXPECT_EQ(link->label.toStdString(), shown) << url;
        EXPECT_TRUE(isOpenableLink(link->url)) << url;
    }
}

TEST_F(ServicesPageTest, RowsShowTheirStopTheirLinkAndTheirUptime)
{
    const Date now = Date(std::chrono::seconds(1'800'000'000));
    auto row = [&](const char *name, ServiceRow::Source source, bool stoppable, std::optional<std::string> url,
                   const char *ports, std::optional<Date> started) {
        ServiceRow value;
        value.id = QUuid::createUuid();
        value.name = name;
        value.source = source;
        value.stoppable = stoppable;
        value.url = std::move(url);
        value.ports = ports;
        value.startedAt = started;
        value.who = "You";
        value.command = "yarn dev";
        return value;
    };
    const std::vector<ServiceRow> rows{
        row("web", ServiceRow::Source::agent, true, "http://127.0.0.1:5173/app", "5173", now - 90s),
        row("api", ServiceRow::Source::person, false, std::nullopt, "3000-3009", now - 2h - 5min),
        row("stack", ServiceRow::Source::environment, true, std::nullopt, "", now - 72h),
        row("later", ServiceRow::Source::agent, true, "", "abc", now + 5min),
        row("none", ServiceRow::Source::agent, true, std::nullopt, "", std::nullopt),
    };
    std::vector<ServiceRow> stopped;
    ServicesSection::Actions actions;
    actions.stop = [&](const ServiceRow &value) { stopped.push_back(value); };
    ServicesSection section(actions);
    section.show(rows, std::string("The record could not be read."), now, Qt::gray);

    struct Expected {
        const char *name;
        const char *link;
        const char *uptime;
        // 0: no Stop, 1: disabled, 2: enabled
        int stop;
    };
    const std::vector<Expected> expected{
        {"web", "http://127.0.0.1:5173/app", "1m", 2}, {"api", "localhost:3000", "2h", 1},
        {"stack", "", "3d", 0},                       {"later", "", "0m", 2},
        {"none", "", "", 2},
    };
    for (std::size_t n = 0; n < rows.size(); ++n) {
        const Expected &want = expected[n];
        const std::optional<ServicesSection::Link> link = ServicesSection::link(rows[n]);
        EXPECT_EQ(link ? link->label.toStdString() : "", want.link) << want.name;
        EXPECT_EQ(section.findChild<QLabel *>(QStringLiteral("uptime:") + QString::fromUtf8(want.name))->text().toStdString(),
                  want.uptime)
            << want.name;
        auto *stop = section.findChild<QWidget *>(QStringLiteral("actions:") + QString::fromUtf8(want.name))
                         ->findChild<QPushButton *>(QStringLiteral("stop"));
        EXPECT_EQ(stop == nullptr ? 0 : stop->isEnabled() ? 2 : 1, want.stop) << want.name;
    }
    EXPECT_EQ(ServicesSection::link(rows[1])->url, QUrl(QStringLiteral("http://localhost:3000")));
    EXPECT_EQ(section.findChild<QLabel *>(QStringLiteral("error"))->text().toStdString(), "The record could not be read.");
    section.findChild<QWidget *>(QStringLiteral("actions:web"))->findChild<QPushButton *>(QStringLiteral("stop"))->click();
    ASSERT_EQ(stopped.size(), 1u);
    EXPECT_EQ(stopped.front().name, "web");

    section.show({}, std::nullopt, now, Qt::gray);
    EXPECT_EQ(section.findChild<QLabel *>(QStringLiteral("count"))->text().toStdString(), "nothing running");
    EXPECT_NE(section.findChild<QLabel *>(QStringLiteral("empty")), nullptr);
    EXPECT_EQ(section.findChild<QWidget *>(QStringLiteral("table")), nullptr);
}

TEST_F(ServicesPageTest, AnEmptyBoardRedrawnAsItWasKeepsItsBodyAndAnyChangeRemakesIt)
{
    const Date now = Date(std::chrono::seconds(1'800'000'000));
    ServicesSection section({});
    section.show({}, std::nullopt, now, Qt::gray);
    const QPointer<QLabel> empty = section.findChild<QLabel *>(QStringLiteral("empty"));
    ASSERT_NE(empty, nullptr);

    // The time and the project's colour show only in rows.
    section.show({}, std::nullopt, now + 2s, Qt::red);
    EXPECT_EQ(section.findChild<QLabel *>(QStringLiteral("empty")), empty.data()) << "nothing shown changed";

    section.show({}, std::string("The record could not be read."), now + 4s, Qt::red);
    EXPECT_TRUE(empty.isNull()) << "a new error is a new body";
    ASSERT_NE(section.findChild<QLabel *>(QStringLiteral("error")), nullptr);
    EXPECT_EQ(section.findChild<QLabel *>(QStringLiteral("error"))->text().toStdString(), "The record could not be read.");

    section.show({}, std::nullopt, now + 6s, Qt::red);
    EXPECT_EQ(section.findChild<QLabel *>(QStringLiteral("error")), nullptr) << "the error went";
    ServiceRow row;
    row.id = QUuid::createUuid();
    row.name = "web";
    row.who = "You";
    row.startedAt = now;
    section.show({row}, std::nullopt, now + 60s, Qt::red);
    EXPECT_EQ(section.findChild<QLabel *>(QStringLiteral("count"))->text().toStdString(), "1 running");
    EXPECT_EQ(section.findChild<QLabel *>(QStringLiteral("uptime:web"))->text().toStdString(), "1m");
    section.show({row}, std::nullopt, now + 120s, Qt::red);
    EXPECT_EQ(section.findChild<QLabel *>(QStringLiteral("uptime:web"))->text().toStdString(), "2m")
        << "rows are drawn again, as their uptime moves on";
    section.show({}, std::nullopt, now + 180s, Qt::red);
    EXPECT_EQ(section.findChild<QLabel *>(QStringLiteral("count"))->text().toStdString(), "nothing running");
    EXPECT_EQ(section.findChild<QWidget *>(QStringLiteral("table")), nullptr);
}

TEST_F(ServicesPageTest, TheSheetStaysWithItsValuesOnAFailedStartAndClosesOnceTheServiceRuns)
{
    open();
    WorkspaceProcesses page(*session, documents);
    page.resize(900, 700);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return count(page) == "nothing running"; }));
    page.startYourOwn();
    QPointer<StartServiceSheet> sheet = page.startSheet();
    ASSERT_TRUE(sheet);
    auto *start = sheet->findChild<QPushButton *>(QStringLiteral("start"));
    auto field = [&](const char *name) { return sheet->findChild<QLineEdit *>(QString::fromUtf8(name)); };
    EXPECT_EQ(field("directory")->placeholderText().toStdString(), project.string());
    ASSERT_TRUE(waitUntil([&] { return sheet->isVisible(); }));
    EXPECT_EQ(sheet->width(), 520) << "the sheet keeps its width as a window of its own";

    testing::keyClicks(field("name"), QStringLiteral("  "));
    testing::keyClicks(field("command"), QStringLiteral("sleep 60"));
    EXPECT_FALSE(start->isEnabled()) << "a blank name";
    testing::keyClicks(field("name"), QStringLiteral("web"));
    testing::keyClicks(field("ports"), QStringLiteral("3000-4000"));
    EXPECT_FALSE(start->isEnabled()) << "ports that name no port";
    field("ports")->clear();
    testing::keyClicks(field("ports"), QStringLiteral("3000"));
    testing::keyClicks(field("directory"), QStringLiteral("gone"));
    ASSERT_TRUE(start->isEnabled());

    const int rowHeight = field("name")->height();
    const int sheetHeight = sheet->height();
    testing::keyClick(field("url"), Qt::Key_Return);
    auto *failure = sheet->findChild<QLabel *>(QStringLiteral("failure"));
    ASSERT_TRUE(waitUntil([&] { return sheet && !failure->isHidden(); }));
    EXPECT_TRUE(sheet->isVisible()) << "a failed start keeps the sheet";
    EXPECT_EQ(failure->text().toStdString(), page.board().error().value_or(""));
    ASSERT_TRUE(waitUntil([&] { return failure->geometry().bottom() < start->geometry().top(); }));
    EXPECT_GT(sheet->height(), sheetHeight) << "the sheet grows to show the failure";
    EXPECT_EQ(field("name")->height(), rowHeight) << "rather than squeezing its rows";
    EXPECT_LE(start->geometry().bottom(), sheet->height());
    EXPECT_EQ(sheet->width(), 520);
    EXPECT_EQ(field("name")->text().toStdString(), "  web");
    EXPECT_EQ(field("directory")->text().toStdString(), "gone");
    EXPECT_TRUE(session->serviceTerminals().empty());

    fs::create_directories(project / "gone");
    start->click();
    ASSERT_TRUE(waitUntil([&] { return !sheet || !sheet->isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return count(page) == "1 running"; }));
    const std::vector<std::shared_ptr<TerminalSession>> terminals = page.terminals();
    ASSERT_EQ(terminals.size(), 1u);
    EXPECT_EQ(terminals.front()->title(), "web");
    EXPECT_EQ(page.board().rows().front().cwd, (project / "gone").string());
}

TEST_F(ServicesPageTest, TerminalsListTheProjectsFirstThenThePersonsAndNothingIsChosenByItself)
{
    open();
    WorkspaceProcesses page(*session, documents);
    page.resize(900, 700);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return count(page) == "nothing running"; }));
    EXPECT_NE(page.findChild<QLabel *>(QStringLiteral("noTerminals")), nullptr);
    EXPECT_NE(page.findChild<QLabel *>(QStringLiteral("terminalPlaceholder")), nullptr);
    // The terminals share the page with the table from the start, not only
    // their minimum height.
    EXPECT_GT(page.findChild<QWidget *>(QStringLiteral("terminalDetail"))->height(), page.height() / 3);

    ASSERT_TRUE(runTask(page.board().start("db", "true", project.string(), "", "", *session)));
    ASSERT_TRUE(runTask(page.board().start("Api", "true", project.string(), "", "", *session)));
    page.newTerminal();
    const QUuid shell = page.selectedTerminal();
    ASSERT_FALSE(shell.isNull());
    EXPECT_FALSE(session->showTerminal()) << "the terminal shows on the page, not in the window's panel";
    page.newTerminal();
    EXPECT_EQ(page.selectedTerminal(), shell) << "the project keeps its one shell";

    std::vector<std::string> titles;
    for (const auto &terminal : page.terminals())
        titles.push_back(terminal->title());
    EXPECT_EQ(titles, (std::vector<std::string>{"Terminal", "Api", "db"}));
    settle();
    EXPECT_EQ(page.findChild<QLabel *>(QStringLiteral("terminalPlaceholder")), nullptr);
    auto *stop = page.findChild<QWidget *>(QStringLiteral("stopTerminal"));
    ASSERT_NE(stop, nullptr);
    EXPECT_TRUE(stop->isEnabled());
    session->terminal()->stop();
    EXPECT_TRUE(waitUntil([&] { return !session->terminal()->running(); }));
}

TEST_F(ServicesPageTest, TheDetailShowsTheChosenTerminalInAPaneThatLastsWhileItStaysChosen)
{
    open();
    WorkspaceProcesses page(*session, documents);
    page.resize(900, 700);
    page.show();
    ASSERT_TRUE(runTask(page.board().start("web", "echo serving-web; exec sleep 60", project.string(), "", "",
                                           *session)));
    page.newTerminal();
    settle();
    const auto pane = [&] { return page.findChild<TerminalPane *>(); };
    ASSERT_NE(pane(), nullptr);
    EXPECT_EQ(pane()->session(), session->terminal());
    // The new shell has the keyboard.
    ASSERT_NE(page.focusWidget(), nullptr);
    EXPECT_TRUE(pane()->isAncestorOf(page.focusWidget()));
    const QPointer<TerminalPane> shown = pane();

    // Refreshes and title changes redraw the list, not the pane.
    clock.advance(WorkspaceProcesses::refreshPeriod);
    session->terminal()->setTitle("renamed");
    settle();
    EXPECT_EQ(pane(), shown.data());
    EXPECT_EQ(session->terminal()->views().size(), 1u);

    // Choosing another terminal makes a new pane: the old one leaves its
    // session, the new one joins with the output so far.
    const std::shared_ptr<TerminalSession> web = session->serviceTerminals().begin()->second;
    page.selectTerminal(web->id());
    settle();
    EXPECT_TRUE(shown.isNull());
    EXPECT_TRUE(session->terminal()->views().empty());
    ASSERT_NE(pane(), nullptr);
    EXPECT_EQ(pane()->session(), web);
    ASSERT_TRUE(waitUntil([&] {
        const TerminalScreen &screen = pane()->view().screen();
        return screen.text(screen.firstLine(), 0, screen.screenTop() + screen.rows(), screen.columns())
            .contains(QStringLiteral("serving-web"));
    }));
    session->terminal()->stop();
    EXPECT_TRUE(waitUntil([&] { return !session->terminal()->running(); }));
}

TEST_F(ServicesPageTest, TheProjectWindowShowsThePageWhoseReviewAsksTheProjectManager)
{
    const Conversation manager = member(ConversationRole::projectManager);
    open();
    running("web");
    SceneRegistry scenes;
    ConversationViewFixture host{clock, hub, {}};
    host.motion.set(true);
    ConversationGit git{clock};
    auto view = std::make_unique<WorkspaceView>(*session, host.services, scenes, git);
    view->setSectionPages(lifecycleSectionPages(documents));
    view->resize(1180, 820);
    view->show();
    settle();
    // The person goes to the section in a window already on screen.
    session->setSection(WorkspaceSection::processes);
    settle();
    auto *page = qobject_cast<WorkspaceProcesses *>(view->page());
    ASSERT_NE(page, nullptr) << "the processes section shows the Services page";
    ASSERT_TRUE(waitUntil([&] { return count(*page) == "1 running"; }));
    for (const char *name : {"count", "noTerminals", "terminalPlaceholder"}) {
        auto *shown = page->findChild<QLabel *>(QString::fromLatin1(name));
        ASSERT_NE(shown, nullptr) << name;
        EXPECT_TRUE(shown->isVisible()) << name;
        EXPECT_FALSE(shown->visibleRegion().isEmpty()) << name << " " << shown->width() << "x" << shown->height()
            << " at " << shown->mapTo(view.get(), QPoint(0, 0)).x() << "," << shown->mapTo(view.get(), QPoint(0, 0)).y();
    }

    // The who dot wears the project's colour.
    settle();
    auto *dot = page->findChild<QWidget *>(QStringLiteral("whoDot"));
    ASSERT_NE(dot, nullptr);
    const QImage drawn = dot->grab().toImage();
    const QColor centre = drawn.pixelColor(drawn.width() / 2, drawn.height() / 2);
    const QColor project = session->projectPalette().background;
    EXPECT_LE(std::abs(centre.red() - project.red()) + std::abs(centre.green() - project.green())
                  + std::abs(centre.blue() - project.blue()),
              12)
        << centre.name().toStdString() << " for " << project.name().toStdString();

    auto *review = page->findChild<ProjectManagerCommand *>(QStringLiteral("review"));
    ASSERT_NE(review, nullptr);
    EXPECT_EQ(review->text().toStdString(), "Review");
    EXPECT_FALSE(review->big());
    const std::string request = "Review Services: is anything running that should have stopped, and does every "
                                "service an agent runs show here with its port?";
    EXPECT_EQ(review->toolTip().toStdString(), "Ask the project manager: " + request);
    review->click();
    settle();
    EXPECT_TRUE(session->projectManager().open()) << "the window's action opens the dock";
    const auto runtime = session->projectManagerConversation();
    ASSERT_NE(runtime, nullptr);
    EXPECT_EQ(runtime->id(), manager.id);
    EXPECT_TRUE(waitUntil([&] { return runtime->lastRequest() == request; }));

    session->setSection(WorkspaceSection::conversations);
    settle();
    waitUntil([&] { return !view->catalog().loading(); });
    view.reset();
    settle();
}

TEST_F(ServicesPageTest, TheActivityObserverWatchesOnlyWhileShownAndFollowsNewConversations)
{
    open();
    WorkspaceProcesses page(*session, documents);
    EXPECT_EQ(page.activity().subscriptions(), 0u) << "nothing is watched off screen";
    page.resize(900, 700);
    page.show();
    settle();
    const std::size_t watched = session->conversations().size() + session->workspaceTerminals().size();
    EXPECT_EQ(page.activity().subscriptions(), watched);

    Conversation record = Conversation::create(Provider::claude, project.string(), clock.now());
    record.title = "Another";
    RuntimeList all = session->conversations();
    all.push_back(std::make_shared<ConversationRuntime>(record, clock));
    session->shared().setConversations(std::move(all));
    settle();
    EXPECT_EQ(page.activity().subscriptions(), watched + 1) << "a new conversation is watched at once";

    session->startTerminal();
    settle();
    EXPECT_EQ(page.activity().subscriptions(), watched + 2) << "and so is a new project terminal";
    session->terminal()->stop();
    EXPECT_TRUE(waitUntil([&] { return !session->terminal()->running(); }));
}

} // namespace
} // namespace quorl::testing
