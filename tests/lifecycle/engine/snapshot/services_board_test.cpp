#include "conversation_tools_fixture.h"
#include "service_child.h"
#include "core/processes/process_group.h"
#include "lifecycle/engine/environments/start_service_form.h"
#include "lifecycle/engine/snapshot/services_board.h"
#include "record/setup/environment.h"
#include "record/setup/service.h"
#include "support/wait_until.h"
#include "workspace/terminal_session.h"

#include <QCoreApplication>
#include <QFile>

#include <atomic>
#include <future>

#include <unistd.h>

namespace quorl::testing {
namespace {

namespace fs = std::filesystem;

// A job that holds the record's executor until let go, so that the reads
// queued behind it wait, and a case can close the record at a wait of its
// choosing.
class ExecutorHold {
public:
    explicit ExecutorHold(ProjectStore &store)
        : m_held(store.perform([release = m_release.get_future().share(), started = m_started](StoreSession &) {
              *started = true;
              release.wait();
          }))
    {
    }
    ~ExecutorHold() { letGo(); }
    bool started() const { return *m_started; }
    void letGo()
    {
        if (!m_let)
            m_release.set_value();
        m_let = true;
    }

private:
    std::promise<void> m_release;
    std::shared_ptr<std::atomic_bool> m_started = std::make_shared<std::atomic_bool>(false);
    bool m_let = false;
    QCoro::Task<void> m_held;
};

class ServicesBoardTest : public ConversationToolsTest {
protected:
    void SetUp() override { environment["SHELL"] = "/bin/sh"; }

    Service running(std::string name, std::optional<QUuid> conversation = std::nullopt)
    {
        Service record = serviceRecord(std::move(name));
        record.conversationID = conversation;
        record.cwd = project.string();
        return runTask(store().registerService(std::move(record)));
    }
    const ServiceRow *rowNamed(const ServicesBoard &board, const std::string &name)
    {
        for (const ServiceRow &row : board.rows())
            if (row.name == name)
                return &row;
        return nullptr;
    }
    std::vector<std::string> ownTitles(const ServicesBoard &board)
    {
        std::vector<std::string> titles;
        for (const auto &terminal : board.ownTerminals())
            titles.push_back(terminal->title());
        return titles;
    }
    bool start(ServicesBoard &board, const std::string &name, const std::string &command, std::string cwd = {},
               const std::string &ports = {}, const std::string &url = {})
    {
        return runTask(board.start(name, command, cwd.empty() ? project.string() : cwd, ports, url, *session));
    }
    void stopEverything()
    {
        for (const auto &[id, terminal] : session->serviceTerminals())
            terminal->stop();
        waitUntil([&] {
            return std::none_of(session->serviceTerminals().begin(), session->serviceTerminals().end(),
                                [](const auto &entry) { return entry.second->running(); });
        });
    }
};

TEST_F(ServicesBoardTest, RowsSayWhoRunsEachServiceAndWhichStacksAreUp)
{
    const Conversation developer = member(ConversationRole::developer);
    open();
    row(developer);
    const QUuid closed = QUuid::createUuid();
    row(closed, ConversationRole::planner);
    const QUuid gone = QUuid::createUuid();
    row(gone, ConversationRole::retro);
    runSQL("UPDATE conversations SET deleted_at = '2026-01-01T00:00:00.000Z' WHERE id = '" + lower(gone) + "'");
    Environment two = environmentRecord(2, (project / "w" / "env-2").string());
    two.ports = "4000-4009";
    add(two, "e2");
    Environment three = environmentRecord(3, (project / "w" / "env-3").string());
    three.stack = "postgres";
    add(three, "e3");
    Environment creating = environmentRecord(4, "/w/env-4");
    creating.ports = "5000";
    creating.status = EnvironmentStatus::creating;
    add(creating, "e4");
    add(environmentRecord(5, "/w/env-5"), "e5");
    Environment checkout = environmentRecord(0, project.string());
    checkout.ports = "3000";
    checkout.mode = EnvironmentMode::checkout;
    add(checkout, "e0");

    Service listed = serviceRecord("web");
    listed.conversationID = developer.id;
    listed.environmentID = fixedID("e2");
    listed.pid = 4242;
    runTask(store().registerService(listed));
    running("closed", closed);
    running("gone", gone);
    Service yours = serviceRecord("yours");
    yours.stopCommand = "true";
    // An environment that has closed gives no number.
    Environment closedEnvironment = environmentRecord(9, "/w/env-9");
    closedEnvironment.status = EnvironmentStatus::removed;
    add(closedEnvironment, "e9");
    yours.environmentID = fixedID("e9");
    runTask(store().registerService(yours));

    ServicesBoard board;
    runTask(board.refresh(*session));

    struct Expected {
        std::string name;
        ServiceRow::Source source;
        std::string who;
        std::string role;
        std::optional<std::int64_t> environment;
        bool stoppable;
    };
    const std::vector<Expected> expected{
        {"web", ServiceRow::Source::agent, developer.title, "Developer", 2, true},
        {"closed", ServiceRow::Source::agent, "A closed conversation", "Planner", std::nullopt, false},
        {"gone", ServiceRow::Source::agent, "A conversation Quorl no longer has", "", std::nullopt, false},
        {"yours", ServiceRow::Source::person, "You", "", std::nullopt, true},
        {"Environment 2 stack", ServiceRow::Source::environment, "Setup command", "environment 2", 2, false},
        {"postgres", ServiceRow::Source::environment, "Setup command", "environment 3", 3, false},
    };
    ASSERT_EQ(board.rows().size(), expected.size());
    for (std::size_t n = 0; n < expected.size(); ++n) {
        const ServiceRow &row = board.rows()[n];
        const Expected &want = expected[n];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(row.name, want.name);
        EXPECT_EQ(row.source, want.source);
        EXPECT_EQ(row.who, want.who);
        EXPECT_EQ(row.role, want.role);
        EXPECT_EQ(row.environmentIndex, want.environment);
        EXPECT_EQ(row.stoppable, want.stoppable);
    }
    EXPECT_EQ(board.rows()[4].ports, "4000-4009");
    EXPECT_EQ(board.rows()[4].command, "the project's setup command");
    EXPECT_EQ(board.error(), std::nullopt);
}

TEST_F(ServicesBoardTest, ThePersonsServiceRunsOnInItsTerminalWhenThePageGoes)
{
    open();
    {
        ServicesBoard board;
        ASSERT_TRUE(start(board, "web", "echo serving", {}, " 3000\t", "   "));
        const ServiceRow *row = rowNamed(board, "web");
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->source, ServiceRow::Source::person);
        EXPECT_EQ(row->who, "You");
        EXPECT_EQ(row->ports, "3000");
        EXPECT_EQ(row->url, std::nullopt);
        EXPECT_TRUE(row->stoppable) << "its terminal can end it";
        EXPECT_EQ(ownTitles(board), std::vector<std::string>{"web"});
    }
    // A new board, as when the page is shown again.
    ServicesBoard board;
    runTask(board.refresh(*session));
    ASSERT_EQ(board.ownTerminals().size(), 1u);
    EXPECT_TRUE(board.ownTerminals().front()->running());
    ASSERT_NE(rowNamed(board, "web"), nullptr);

    board.stop(*rowNamed(board, "web"), *session);
    ASSERT_TRUE(waitUntil([&] { return board.rows().empty() && board.ownTerminals().empty(); }));
    EXPECT_FALSE(runTask(store().list<Service>()).front().isRunning());
}

// A server that ignores the termination and the hang-up ran on after Stop,
// holding its port, with its row and its terminal gone.
TEST_F(ServicesBoardTest, StopEndsAServiceThatIgnoresTheTerminationAndTheHangUp)
{
    open();
    ServicesBoard board;
    ASSERT_TRUE(start(board, "web", "trap '' TERM HUP; sh -c 'echo $$ > server; exec sleep 300'; exit 3"));
    QFile file(QString::fromStdString((project / "server").string()));
    // The shell makes the file before it writes the pid: one opened empty
    // stays open, and its size is asked again.
    ASSERT_TRUE(waitUntil([&] { return (file.isOpen() || file.open(QIODevice::ReadOnly)) && file.size() > 0; }));
    const pid_t server = ::getpgid(file.readAll().trimmed().toInt());
    const auto shell = static_cast<pid_t>(board.ownTerminals().front()->processID());

    board.stop(*rowNamed(board, "web"), *session);
    ASSERT_TRUE(waitUntil([&] { return board.ownTerminals().empty(); }));
    EXPECT_TRUE(waitUntil([&] { return livingGroupMembers(server).empty() && livingGroupMembers(shell).empty(); }));
}

// The project closes, or its engine is replaced, while Stop waits between
// its read of the service and the signal, on the read of the service's
// environment: the signal and what follows it run in an engine that is
// still there, and the stop ends with the closed record's sentence.
TEST_F(ServicesBoardTest, AStopWhoseRecordClosesBeforeItsSignalEndsWithTheClosedSentence)
{
    open();
    const fs::path folder = project / "w" / "env-1";
    fs::create_directories(folder);
    const Environment environment = runTask(store().insert(environmentRecord(1, folder.string())));
    for (const bool replaced : {true, false}) {
        SCOPED_TRACE(replaced ? "the engine replaced" : "the record closed");
        const std::string name = replaced ? "api" : "docs";
        ServiceChild server(folder);
        Service record = serviceRecord(name);
        record.cwd = folder.string();
        record.environmentID = environment.id;
        record.pid = server.pid();
        runTask(store().insert(std::move(record)));
        ServicesBoard board;
        runTask(board.refresh(*session));
        ASSERT_NE(rowNamed(board, name), nullptr);

        const std::shared_ptr<ProjectStore> kept = session->record();
        ExecutorHold first(*kept);
        QCoro::Task<void> stopping = board.stop(*rowNamed(board, name), *session);
        ExecutorHold second(*kept);
        // The service's read runs; the stop goes on to read its
        // environment, which waits behind the second hold.
        first.letGo();
        ASSERT_TRUE(waitUntil([&] { return second.started(); }));
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        session->setRecord(replaced ? kept : nullptr);
        second.letGo();
        runTask(std::move(stopping));
        EXPECT_EQ(board.error(), "Quorl closed this project's record before the call was answered.");
        EXPECT_FALSE(server.alive()) << "the signal was sent";
        session->setRecord(kept);
    }
}

TEST_F(ServicesBoardTest, AShellThatEndsStopsItsServiceAndTerminalsSortByTitle)
{
    open();
    ServicesBoard board;
    ASSERT_TRUE(start(board, "web", "true"));
    ASSERT_TRUE(start(board, "Api", "true"));
    ASSERT_TRUE(start(board, "db", "exit 0"));
    // The ended shell shows "Exited (0)", or is already gone from the
    // model's list when it ended before the list was read.
    ASSERT_TRUE(waitUntil([&] {
        for (const auto &[id, terminal] : session->serviceTerminals())
            if (terminal->title() == "db")
                return false;
        return true;
    }));
    // The shell that ended is dropped at the next refresh, and so is its row.
    runTask(board.refresh(*session));
    EXPECT_EQ(ownTitles(board), (std::vector<std::string>{"Api", "web"}));
    EXPECT_EQ(rowNamed(board, "db"), nullptr);
    ASSERT_TRUE(start(board, "db", "true"));
    EXPECT_EQ(ownTitles(board), (std::vector<std::string>{"Api", "db", "web"}));
    stopEverything();
}

TEST_F(ServicesBoardTest, AFailedStartLeavesNothingRunningAndSaysWhy)
{
    open();
    ServicesBoard board;
    EXPECT_FALSE(start(board, "web", "true", {}, "abc"));
    EXPECT_EQ(board.error(), "A service's ports name port numbers, such as 3000 or 3000-3009.");
    EXPECT_FALSE(start(board, "web", "true", (project / "gone").string()));
    EXPECT_TRUE(board.error().has_value());
    EXPECT_TRUE(session->serviceTerminals().empty());
    for (const Service &service : runTask(store().list<Service>()))
        EXPECT_FALSE(service.isRunning()) << service.cwd;
}

// The page closed while a start waited for the record: the start ends as
// it would have, without reaching the board, which the sanitizers would
// catch; a started service's terminal stays with the session.
TEST_F(ServicesBoardTest, AStartWhoseBoardWentMeanwhileEndsWithoutIt)
{
    open();
    struct Case {
        const char *name;
        std::string cwd;
        bool started;
    };
    const std::vector<Case> cases{
        {"a start that fails", (project / "gone").string(), false},
        {"a start that succeeds", project.string(), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto board = std::make_unique<ServicesBoard>();
        auto starting = board->start("web", "true", c.cwd, {}, {}, *session);
        ASSERT_FALSE(starting.isReady());
        board.reset();
        EXPECT_EQ(runTask(std::move(starting)), c.started);
        EXPECT_EQ(session->serviceTerminals().size(), c.started ? 1u : 0u);
    }
    stopEverything();
}

TEST(StartServiceFormTest, StartIsReadyForANameACommandAndPortsThatNamePorts)
{
    struct Case {
        const char *name;
        const char *command;
        const char *ports;
        bool ready;
    };
    const std::vector<Case> cases{
        {"web", "yarn dev", "", true},          {" \t", "yarn dev", "", false},
        {"web", "  ", "", false},               {"web", "yarn dev", "3000", true},
        {"web", "yarn dev", "3000-3009", true}, {"web", "yarn dev", "3000, 3001 3002", true},
        {"web", "yarn dev", " 3000 ", true},    {"web", "yarn dev", "abc", false},
        {"web", "yarn dev", "0", false},        {"web", "yarn dev", "65536", false},
        {"web", "yarn dev", "3009-3000", false}, {"web", "yarn dev", "3000-4000", false},
    };
    for (const Case &c : cases) {
        StartServiceForm form;
        form.name = c.name;
        form.command = c.command;
        form.ports = c.ports;
        EXPECT_EQ(form.ready(), c.ready) << c.name << " / " << c.command << " / " << c.ports;
    }
    StartServiceForm form;
    const fs::path project = "/p/shop";
    EXPECT_EQ(form.directory(project), "/p/shop");
    form.cwd = "   ";
    EXPECT_EQ(form.directory(project), "/p/shop");
    EXPECT_EQ(form.directory(std::nullopt), "");
    form.cwd = "web/../app";
    EXPECT_EQ(form.directory(project), "/p/shop/app") << "a relative folder is the project's";
    form.cwd = "/srv/x ";
    EXPECT_EQ(form.directory(project), "/srv/x ") << "an absolute folder is used as typed";
}

TEST_F(ServicesBoardTest, AFailedStartKeepsTheFormAndSaysWhy)
{
    open();
    ServicesBoard board;
    StartServiceForm form;
    form.name = " web ";
    form.command = "true";
    form.cwd = "gone";
    EXPECT_FALSE(runTask(form.start(board, *session)));
    ASSERT_TRUE(form.failure().has_value());
    EXPECT_EQ(form.failure(), board.error());
    EXPECT_EQ(form.name, " web ") << "what was typed stays";
    fs::create_directories(project / "gone");
    EXPECT_TRUE(runTask(form.start(board, *session)));
    EXPECT_EQ(form.failure(), std::nullopt);
    EXPECT_EQ(ownTitles(board), std::vector<std::string>{"web"});
    EXPECT_EQ(board.rows().front().cwd, (project / "gone").string());
    stopEverything();
}

} // namespace
} // namespace quorl::testing
