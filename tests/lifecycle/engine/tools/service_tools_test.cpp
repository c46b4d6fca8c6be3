#include "conversation_tools_fixture.h"
#include "service_child.h"

#include "core/notification_hub.h"
#include "lifecycle/engine/environments/services_monitor.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "record/setup/environment.h"
#include "record/setup/service.h"
#include "support/wait_until.h"
#include "workspace/service_liveness.h"

#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

namespace quorl::testing {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class ServiceToolsTest : public ConversationToolsTest {
protected:
    ServiceToolsTest()
    {
        // The terminate sequence waits on the session's clock; it moves on
        // while the test waits for a process to end, five times as fast as
        // real time: ahead of the processes' own start times, which the
        // records' times are held against, yet slow enough that a signalled
        // child on a busy machine ends within the three seconds the sequence
        // gives it on that clock.
        ticking.setInterval(20);
        QObject::connect(&ticking, &QTimer::timeout, [this] { clock.advance(100ms); });
    }

    // With `ticking` the clock runs on by itself, so the engine's own watch
    // is ended first: its passes would race the test's.
    void openWatched(bool tick = false)
    {
        open();
        changes = hub.subscribe("quorl.servicesChanged", [this](QObject *) { ++changed; });
        if (tick) {
            engines.servicesMonitor()->unwatch(engine());
            ticking.start();
        }
    }

    LifecycleEngine &engine() const { return *dynamic_cast<LifecycleEngine *>(session->engine().get()); }

    Service service(const QUuid &id) { return *runTask(store().fetch<Service>(id)); }
    std::vector<Service> services() { return runTask(store().list<Service>()); }

    Service agentService(std::string name, const Conversation &by, std::string leading)
    {
        Service record = serviceRecord(std::move(name));
        record.conversationID = by.id;
        record.cwd = project.string();
        return add(std::move(record), leading);
    }

    static std::string error(const JSONValue &answer) { return answer["error"].string().value_or(""); }

    QTimer ticking;
    NotificationHub::Subscription changes;
    int changed = 0;
};

JSONValue arguments(std::string_view text)
{
    return JSONValue::decode(text);
}

TEST_F(ServiceToolsTest, RegisteringRefusesInOrderAndStoresWhatWasMeant)
{
    const Conversation developer = member(ConversationRole::developer);
    fs::create_directories(project / "app");
    fs::create_directories(project / "w" / "env-1");
    fs::create_directories(project / "w" / "env-10" / "app");
    openWatched();
    add(environmentRecord(1, (project / "w" / "env-1").string()), "e1");
    add(environmentRecord(10, (project / "w" / "env-10").string()), "e10");

    struct Refusal {
        const char *arguments;
        std::string sentence;
    };
    const std::vector<Refusal> refusals{
        {R"({"command": "x"})", "register_service: name is missing."},
        {R"({"name": "web\nui"})", "register_service: command is missing."},
        {R"({"name": "web\nui", "command": "x"})", "register_service: name must be one line."},
        {R"({"name": "web", "command": "x", "cwd": " gone/../gone "})",
         "register_service: cwd " + (project / "gone").string() + " is not a directory."},
        {R"({"name": "web", "command": "x", "ports": true})", "register_service: ports must be a list of numbers."},
        {R"({"name": "web", "command": "x", "ports": {}})", "register_service: ports must be a list of numbers."},
        {R"({"name": "web", "command": "x", "ports": [3000, null]})", "register_service: ports must be numbers."},
        {R"({"name": "web", "command": "x", "ports": "abc"})",
         "register_service: ports \u2018abc\u2019 names no port numbers."},
        {R"({"name": "web", "command": "x", "url": "example"})",
         "register_service: url \u2018example\u2019 is not a URL."},
        {R"({"name": "web", "command": "x", "pid": 0})", "register_service: pid must be above zero."},
    };
    std::vector<Call> calls;
    for (const Refusal &refusal : refusals)
        calls.push_back({developer, "register_service", arguments(refusal.arguments)});
    calls.push_back({developer, "register_service", arguments(R"({"name": "web", "command": "x", "pid": -4})")});
    calls.push_back({developer, "register_service",
                     arguments(R"({"name": "  Web UI (dev) ", "command": " npm run dev\n", "cwd": "app",
                                   "ports": [3000.7, " 3001-3003 ", ""], "port": 9229, "url": "   "})")});
    calls.push_back({developer, "register_service",
                     arguments(R"({"name": "api", "command": "serve", "cwd": ")" + (project / "w" / "env-10" / "app").string()
                               + R"(", "ports": " 8080 ", "url": "http://localhost:8080", "stop_command": " "})")});
    calls.push_back({developer, "register_service", arguments(R"({"name": "plain", "command": "x", "ports": ""})")});
    const auto answers = run(calls);

    for (std::size_t n = 0; n < refusals.size(); ++n)
        EXPECT_EQ(error(answers[n]), refusals[n].sentence) << refusals[n].arguments;
    EXPECT_NE(error(answers[refusals.size()]), "") << "a negative pid is refused by the whole-number reader";
    EXPECT_NE(error(answers[refusals.size()]), "register_service: pid must be above zero.");

    const std::vector<Service> stored = services();
    ASSERT_EQ(stored.size(), 3u);
    const Service &web = stored[0];
    EXPECT_EQ(web.name, "Web UI (dev)");
    EXPECT_EQ(web.command, "npm run dev");
    EXPECT_EQ(web.cwd, (project / "app").string());
    EXPECT_EQ(web.ports, "3000,3001-3003,9229");
    EXPECT_EQ(web.url, std::nullopt);
    EXPECT_EQ(web.conversationID, developer.id);
    EXPECT_EQ(web.environmentID, std::nullopt);
    const std::string webID = lower(web.id);
    const fs::path logs = store().url().parent_path() / "logs" / "services";
    EXPECT_EQ(web.logPath, (logs / ("web-ui-dev-" + webID.substr(0, 8) + ".log")).string());
    const JSONValue &webAnswer = answers[refusals.size() + 1];
    EXPECT_EQ(webAnswer["service_id"].string(), webID);
    EXPECT_EQ(webAnswer["ports"].string(), "3000,3001-3003,9229");
    EXPECT_TRUE(webAnswer["url"].isNull());
    EXPECT_TRUE(webAnswer["environment"].isNull());
    EXPECT_EQ(webAnswer["log_path"].string(), web.logPath);
    EXPECT_EQ(webAnswer["note"].string(),
              "The person sees this on Services; Quorl stops it when its worktree closes. When you stop it yourself, "
              "or want Quorl to, call unregister_service with service_id "
                  + webID + " (or name \u2018Web UI (dev)\u2019).");

    // The innermost environment holds the folder: env-10 is not inside env-1.
    const Service &api = stored[1];
    EXPECT_EQ(api.environmentID, fixedID("e10"));
    EXPECT_EQ(api.ports, "8080");
    EXPECT_EQ(api.stopCommand, std::nullopt);
    EXPECT_EQ(answers[refusals.size() + 2]["environment"], JSONValue(10.0));
    EXPECT_EQ(stored[2].ports, std::nullopt);
    EXPECT_TRUE(answers[refusals.size() + 3]["ports"].isNull());
    EXPECT_EQ(changed, 3);
}

TEST_F(ServiceToolsTest, AStartedServiceTakesItsPidAndLogUnlessStoppedOrNamedWrongly)
{
    const Conversation developer = member(ConversationRole::developer);
    openWatched();
    row(developer);
    const Service web = agentService("web", developer, "a1");
    Service gone = serviceRecord("gone");
    gone.conversationID = developer.id;
    gone.stoppedAt = Date(std::chrono::seconds(5));
    add(std::move(gone), "b1");
    const std::string webID = lower(web.id);
    const fs::path log = project / "web.log";

    // The reported pids lie above the largest pid Linux hands out, so no
    // process of the machine's can be taken for them (a live pid outside
    // the service's environment is refused).
    const auto answers = run({
        {developer, "service_started", arguments(R"({"service_id": ")" + webID + R"("})")},
        {developer, "service_started", arguments(R"({"service_id": ")" + webID + R"(", "pid": 0})")},
        {developer, "service_started", arguments(R"({"service_id": "web", "pid": 7})")},
        {developer, "service_started", arguments(R"({"service_id": ")" + lower(fixedID("b1")) + R"(", "pid": 7})")},
        {developer, "service_started",
         arguments(R"({"service_id": ")" + webID + R"(", "pid": 5004242, "log_path": ")" + log.string() + R"("})")},
        {developer, "service_started", arguments(R"({"service_id": ")" + webID + R"(", "pid": 5004343})")},
    });

    EXPECT_EQ(error(answers[0]), "service_started: pid must be above zero.");
    EXPECT_EQ(error(answers[1]), "service_started: pid must be above zero.");
    EXPECT_NE(error(answers[2]), "") << "an id, not a name";
    EXPECT_EQ(error(answers[3]), "Service \u2018gone\u2019 was already stopped.");
    EXPECT_EQ(answers[4], JSONValue::makeObject({{"service", webID}, {"pid", 5004242.0}}));
    const Service started = service(web.id);
    EXPECT_EQ(started.pid, 5004343) << "the latest report holds";
    EXPECT_EQ(started.logPath, log.string()) << "a report without a log keeps the one given before";
    EXPECT_EQ(changed, 2);
}

TEST_F(ServiceToolsTest, UnregisteringFindsTheServiceMeant)
{
    const Conversation developer = member(ConversationRole::developer);
    const Conversation other = member(ConversationRole::coordinator);
    openWatched();
    row(developer);
    row(other);
    agentService("Web", other, "a1");
    agentService("Café", other, "c1");
    agentService("api", other, "d2");
    agentService("api", developer, "d1");
    const Service db1 = agentService("db", other, "b1");
    const Service db2 = agentService("db", other, "b2");
    for (const auto &[leading, started] : {std::pair{"0a", 100}, std::pair{"0b", 200}, std::pair{"0c", 150}}) {
        Service stopped = serviceRecord("old");
        stopped.conversationID = other.id;
        stopped.startedAt = Date(std::chrono::seconds(started));
        stopped.stoppedAt = Date(std::chrono::seconds(started + 1));
        add(std::move(stopped), leading);
    }

    const auto answers = run({
        {developer, "unregister_service", arguments(R"({"service_id": "000000A1"})")},
        {developer, "unregister_service", arguments(R"({"service_id": "CAFE"})")},
        {developer, "unregister_service", arguments(R"({"name": "api"})")},
        {developer, "unregister_service", arguments(R"({"name": "db"})")},
        {developer, "unregister_service", arguments(R"({"service_id": "old"})")},
        {developer, "unregister_service", arguments(R"({"service_id": "0000dead", "name": "Web"})")},
        {developer, "unregister_service", arguments(R"({"name": "  "})")},
    });

    EXPECT_EQ(answers[0], JSONValue::makeObject({{"service_id", lower(fixedID("a1"))}, {"name", "Web"},
                                                 {"stopped", true}}));
    EXPECT_EQ(answers[1]["service_id"].string(), lower(fixedID("c1"))) << "no id starts so: a name, without accents";
    EXPECT_EQ(answers[2]["service_id"].string(), lower(fixedID("d1"))) << "the caller's own";
    EXPECT_EQ(error(answers[3]), "unregister_service: 2 running services are named \u2018db\u2019; give the "
                                 "service_id of one: \u2018db\u2019 "
                                     + lower(db1.id) + ", \u2018db\u2019 " + lower(db2.id) + ".");
    EXPECT_EQ(answers[4], JSONValue::makeObject({{"service_id", lower(fixedID("0b"))}, {"name", "old"},
                                                 {"stopped", true},
                                                 {"note", "\u2018old\u2019 was already recorded as stopped."}}))
        << "the latest stopped one";
    EXPECT_TRUE(error(answers[5]).starts_with("unregister_service: no service has the id or name \u20180000dead\u2019. "))
        << error(answers[5]);
    EXPECT_TRUE(error(answers[5]).ends_with(" Give the service_id register_service returned (its first 8 characters "
                                            "are enough) or the name it was registered with."));
    EXPECT_TRUE(error(answers[6]).starts_with("unregister_service needs service_id (the id register_service "
                                              "returned, or its first 8 characters) or name (as registered)."))
        << error(answers[6]);
    EXPECT_NE(error(answers[6]).find("\u2018db\u2019 " + lower(db1.id)), std::string::npos) << "lists what runs";

    EXPECT_FALSE(service(fixedID("a1")).isRunning());
    EXPECT_FALSE(service(fixedID("d1")).isRunning());
    EXPECT_TRUE(service(fixedID("d2")).isRunning());
    EXPECT_FALSE(service(fixedID("c1")).isRunning());
    EXPECT_TRUE(service(fixedID("b1")).isRunning());
    EXPECT_EQ(changed, 3) << "once per service stopped; none for one already stopped";
}

TEST_F(ServiceToolsTest, StoppingTakesOneOfThreeWaysAndAlwaysMarksStopped)
{
    const Conversation developer = member(ConversationRole::developer);
    openWatched(true);
    row(developer);
    ServiceChild server(project);
    QTcpServer listening;
    ASSERT_TRUE(listening.listen(QHostAddress::LocalHost));

    auto stopped = [&](Service record, std::string leading) {
        record.cwd = project.string();
        const Service added = add(std::move(record), leading);
        const auto message = runTask(engine().stopService(added));
        EXPECT_FALSE(service(added.id).isRunning()) << leading;
        return message;
    };
    Service failing = serviceRecord("web");
    failing.conversationID = developer.id;
    failing.stopCommand = "exit 1";
    const fs::path stopLog = store().url().parent_path() / "logs" / "services" / "stop-000000f1.log";
    EXPECT_EQ(stopped(failing, "f1"), "The stop command of \u2018web\u2019 failed; log at " + stopLog.string() + ".");
    EXPECT_TRUE(fs::exists(stopLog));

    Service marking = serviceRecord("marker");
    marking.stopCommand = "touch stopped-by-command";
    EXPECT_EQ(stopped(marking, "f2"), std::nullopt);
    EXPECT_TRUE(fs::exists(project / "stopped-by-command")) << "the stop command runs in the service's folder";

    Service byPid = serviceRecord("server");
    byPid.pid = server.pid();
    EXPECT_EQ(stopped(byPid, "f3"), std::nullopt);
    EXPECT_FALSE(server.alive());

    Service answering = serviceRecord("answering");
    answering.conversationID = developer.id;
    answering.ports = std::to_string(listening.serverPort());
    EXPECT_EQ(stopped(answering, "f4"), "\u2018answering\u2019 has no pid or stop command; it may still be running.");

    Service persons = serviceRecord("yours");
    persons.ports = std::to_string(listening.serverPort());
    EXPECT_EQ(stopped(persons, "f5"), std::nullopt) << "the person's own gets no warning";
    EXPECT_EQ(changed, 5);
}

TEST_F(ServiceToolsTest, APidIsSignalledOnlyWhileItNamesTheProcessRecorded)
{
    const Conversation developer = member(ConversationRole::developer);
    openWatched();
    row(developer);
    ServiceChild later(project);
    Service reused = agentService("web", developer, "a1");
    Service own = agentService("self", developer, "a2");
    runSQL("UPDATE services SET pid = " + std::to_string(later.pid())
           + ", updated_at = '2020-01-01T00:00:00.000Z' WHERE name = 'web'");
    runSQL("UPDATE services SET pid = " + std::to_string(getpid()) + " WHERE name = 'self'");

    const auto answers = run({{developer, "unregister_service", arguments(R"({"name": "web"})")},
                              {developer, "unregister_service", arguments(R"({"name": "self"})")}});

    EXPECT_EQ(answers[0]["note"].string(),
              "\u2018web\u2019 (pid " + std::to_string(later.pid())
                  + ") now names a process that started after it was recorded, so Quorl sent it no signal; the "
                    "service is marked stopped.");
    EXPECT_TRUE(later.alive());
    EXPECT_FALSE(service(reused.id).isRunning());
    EXPECT_EQ(answers[1]["note"].string(), "\u2018self\u2019 (pid " + std::to_string(getpid())
                                               + ") names Quorl itself or the system, so Quorl sent it no signal.");
    EXPECT_FALSE(service(own.id).isRunning());
}

TEST_F(ServiceToolsTest, OnlyAProcessInsideTheServicesEnvironmentIsSignalled)
{
    const Conversation developer = member(ConversationRole::developer);
    openWatched(true);
    row(developer);
    QTemporaryDir elsewhere;
    const fs::path outsideFolder = fs::weakly_canonical(elsewhere.path().toStdString());
    const fs::path checkout = fs::weakly_canonical(project);
    ServiceChild outside(outsideFolder);
    ServiceChild inProject(project);
    const std::string rule = "; Quorl stops only a process that runs inside the service's environment.";
    const std::string away = " runs in " + outsideFolder.string() + ", outside " + checkout.string();
    // A record written before the rule, or a pid that came to name such a
    // process, is marked stopped without a signal.
    const Service old = agentService("old", developer, "a1");
    runSQL("UPDATE services SET pid = " + std::to_string(outside.pid()) + " WHERE name = 'old'");
    const auto registering = [](pid_t pid) {
        return arguments(R"({"name": "web", "command": "serve", "pid": )" + std::to_string(pid) + "}");
    };
    const auto answers = run({{developer, "register_service", registering(outside.pid())},
                              {developer, "register_service", registering(getpid())},
                              {developer, "unregister_service", arguments(R"({"name": "old"})")}});
    EXPECT_EQ(error(answers[0]), "register_service: pid " + std::to_string(outside.pid()) + away + rule);
    EXPECT_EQ(error(answers[1]),
              "register_service: pid " + std::to_string(getpid()) + " names Quorl itself or the system" + rule);
    EXPECT_EQ(answers[2]["note"].string(), "\u2018old\u2019 (pid " + std::to_string(outside.pid()) + ")" + away
                                               + ", so Quorl sent it no signal; the service is marked stopped.");
    EXPECT_EQ(services().size(), 1u) << "nothing was registered";
    EXPECT_FALSE(service(old.id).isRunning());
    EXPECT_TRUE(outside.alive());

    // An environment's closing signals only what runs in its own worktree.
    fs::create_directories(project / "w" / "env-1");
    const Environment one = add(environmentRecord(1, (project / "w" / "env-1").string()), "e1");
    ServiceChild inWorktree(project / "w" / "env-1");
    Service beside = serviceRecord("beside");
    beside.cwd = (project / "w" / "env-1").string();
    beside.environmentID = one.id;
    beside.pid = inProject.pid();
    add(std::move(beside), "a2");
    Service own = serviceRecord("own");
    own.cwd = (project / "w" / "env-1").string();
    own.environmentID = one.id;
    own.pid = inWorktree.pid();
    add(std::move(own), "a3");
    const auto closing = runTask(engine().stopServices(engine().store(), one));
    EXPECT_EQ(closing.stopped, std::vector<std::string>{"own"});
    ASSERT_EQ(closing.left.size(), 1u);
    EXPECT_EQ(closing.left[0], "\u2018beside\u2019 (pid " + std::to_string(inProject.pid()) + ") runs in "
                                   + checkout.string() + ", outside " + (checkout / "w" / "env-1").string()
                                   + ", so Quorl sent it no signal; the service is marked stopped.");
    EXPECT_TRUE(inProject.alive());
    EXPECT_FALSE(inWorktree.alive());
}

TEST_F(ServiceToolsTest, RegisteringAgainStopsTheEarlierProcess)
{
    const Conversation developer = member(ConversationRole::developer);
    openWatched(true);
    ServiceChild first(project);
    ServiceChild second(project);
    const auto answers = run({
        {developer, "register_service",
         arguments(R"({"name": "web", "command": "serve", "pid": )" + std::to_string(first.pid()) + "}")},
        {developer, "register_service",
         arguments(R"({"name": "web", "command": "serve", "pid": )" + std::to_string(second.pid()) + "}")},
    });
    ASSERT_EQ(error(answers[1]), "");
    EXPECT_FALSE(first.alive());
    EXPECT_TRUE(second.alive());
    const std::vector<Service> stored = services();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_FALSE(stored[0].isRunning());
    EXPECT_TRUE(stored[1].isRunning());
}

TEST_F(ServiceToolsTest, AnEnvironmentsServicesStopBeforeItCloses)
{
    openWatched();
    const Environment one = add(environmentRecord(1, (project / "w" / "env-1").string()), "e1");
    const std::string root = (project / "w").string();
    fs::create_directories(project / "w" / "env-10");
    auto running = [&](std::string name, std::string cwd, std::string leading) {
        Service record = serviceRecord(std::move(name));
        record.cwd = root + cwd;
        return add(std::move(record), leading);
    };
    running("inside", "/env-1", "a1");
    running("below", "/env-1/app", "a2");
    const Service neighbour = running("neighbour", "/env-10", "a3");
    Service named = serviceRecord("named");
    named.cwd = root + "/env-10";
    named.environmentID = one.id;
    named.stopCommand = "exit 3";
    add(std::move(named), "a4");

    const auto result = runTask(engine().stopServices(engine().store(), one));

    EXPECT_EQ(result.stopped, (std::vector<std::string>{"inside", "below"}));
    ASSERT_EQ(result.left.size(), 1u);
    EXPECT_TRUE(result.left[0].starts_with("The stop command of \u2018named\u2019 failed")) << result.left[0];
    EXPECT_TRUE(service(neighbour.id).isRunning());
    EXPECT_EQ(runTask(engine().stopServices(engine().store(), one)).stopped, std::vector<std::string>{});
}

TEST_F(ServiceToolsTest, TheWatcherMarksWhatHasDiedAndSaysSoOnlyThen)
{
    openWatched();
    ServiceChild live(project);
    const pid_t exited = fork();
    if (exited == 0)
        _exit(0);
    ASSERT_TRUE(waitUntil([&] { return ServiceLiveness::zombie(exited); }));
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const std::string closedPort = std::to_string(closed.serverPort());
    closed.close();

    auto running = [&](std::string name, std::optional<std::int64_t> pid, std::optional<std::string> ports) {
        Service record = serviceRecord(name);
        record.pid = pid;
        record.ports = std::move(ports);
        return runTask(store().registerService(std::move(record)));
    };
    const Service alive = running("alive", live.pid(), closedPort);
    const Service young = running("young", std::nullopt, closedPort);
    const Service portless = running("portless", std::nullopt, std::nullopt);
    const Date registered = young.startedAt;

    EXPECT_TRUE(runTask(engine().markDeadServices(registered + 30s)).empty());
    EXPECT_EQ(changed, 0) << "a pass that marks nothing says nothing";

    const Service zombie = running("zombie", exited, std::nullopt);
    const auto marked = runTask(engine().markDeadServices(registered + 61s));
    std::vector<std::string> names;
    for (const Service &service : marked)
        names.push_back(service.name);
    EXPECT_EQ(names, (std::vector<std::string>{"young", "zombie"}));
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(service(alive.id).isRunning()) << "a live pid decides, whatever its port";
    EXPECT_TRUE(service(portless.id).isRunning());
    waitpid(exited, nullptr, 0);

    // The engine's watch runs the pass every 5 s of the session's clock.
    const Service later = running("later", std::nullopt, closedPort);
    ASSERT_TRUE(waitUntil([&] {
        clock.advance(5s);
        return !service(later.id).isRunning();
    }));
    EXPECT_EQ(changed, 2);
}

// A listener whose queue is full: every connect waits out the probe's
// 300 ms, as a server too busy to answer would.
class StalledListener {
public:
    StalledListener()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address);
        ::listen(m_socket, 0);
        socklen_t length = sizeof address;
        getsockname(m_socket, reinterpret_cast<sockaddr *>(&address), &length);
        m_port = ntohs(address.sin_port);
        for (int &filler : m_fillers) {
            filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr *>(&address), sizeof address);
        }
    }
    ~StalledListener()
    {
        for (const int filler : m_fillers)
            ::close(filler);
        ::close(m_socket);
    }
    int port() const { return m_port; }

private:
    int m_socket = -1;
    int m_port = 0;
    int m_fillers[3] = {-1, -1, -1};
};

TEST_F(ServiceToolsTest, ProbingManyPortsLeavesTheMainThreadFree)
{
    openWatched();
    StalledListener stalled;
    std::string ports;
    for (int n = 0; n < 50; ++n)
        ports += (n ? "," : "") + std::to_string(stalled.port());
    Service busy = serviceRecord("busy");
    busy.ports = ports;
    const Service stored = runTask(store().registerService(std::move(busy)));

    using Steady = std::chrono::steady_clock;
    QTimer frame;
    frame.setTimerType(Qt::PreciseTimer);
    frame.setInterval(16);
    Steady::time_point last = Steady::now();
    int ticks = 0;
    int held = 0;
    QObject::connect(&frame, &QTimer::timeout, [&] {
        const auto now = Steady::now();
        if (now - last >= 290ms)
            ++held;
        last = now;
        ++ticks;
    });
    frame.start();
    const Steady::time_point began = Steady::now();
    const auto marked = runTask(engine().markDeadServices(stored.startedAt + 61s));
    frame.stop();

    EXPECT_EQ(marked.size(), 1u) << "no port answered in time";
    const auto took = Steady::now() - began;
    EXPECT_GE(took, 50 * 290ms) << "each port had its 300 ms";
    // A probe on the main thread would hold the timer for 300 ms at a time,
    // once per port: fifty long gaps and a tenth of the ticks. A loaded
    // machine delays a tick now and then, as long as a probe at most a few
    // times, so the count of long gaps tells the two apart where the
    // longest gap alone would not.
    EXPECT_LT(held, 5) << "the main thread was held";
    EXPECT_GE(ticks, int(0.5 * double(took / 16ms))) << "the timer kept its pace";
}

} // namespace
} // namespace quorl::testing
