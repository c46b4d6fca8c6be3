#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "lifecycle/engine/snapshot/services_board.h"
#include "lifecycle/pages/services_section.h"
#include "lifecycle/pages/start_service_sheet.h"
#include "lifecycle/pages/workspace_processes.h"
#include "platform/desktop/document_opener.h"
#include "platform/theme/project_palette.h"
#include "screens/background_page.h"
#include "screens/inert_openers.h"
#include "screens/scene_session.h"
#include "screens/screen_catalog.h"
#include "support/views/view_fixture.h"
#include "support/wait_until.h"
#include "widgets/style/lifecycle_style.h"
#include "workspace/terminal_session.h"
#include "workspace/views/terminal_window.h"
#include "workspace/views/terminal_window_content.h"

#include <QFile>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

namespace quorl::testing {

namespace {

using namespace std::chrono_literals;

ServiceRow serviceRow(const char *name, ServiceRow::Source source, const char *who, const char *role,
                      const char *command, const char *ports, std::optional<std::string> url, Date started,
                      std::optional<std::int64_t> environment, bool stoppable)
{
    ServiceRow row;
    row.id = QUuid::createUuid();
    row.name = name;
    row.source = source;
    row.who = who;
    row.role = role;
    row.command = command;
    row.cwd = "/home/ada/shop";
    row.ports = ports;
    row.url = std::move(url);
    row.startedAt = started;
    row.environmentIndex = environment;
    row.stoppable = stoppable;
    return row;
}

QWidget *section(ViewFixture &fixture, bool withRows)
{
    auto *page = new BackgroundPage;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    ServicesSection::Actions actions;
    actions.logOffered = [](const ServiceRow &row) { return row.logPath.has_value(); };
    auto *services = new ServicesSection(actions, page);
    const Date now = fixture.now;
    std::vector<ServiceRow> rows;
    std::optional<std::string> error;
    if (withRows) {
        rows.push_back(serviceRow("web", ServiceRow::Source::agent, "Checkout redesign", "Developer",
                                  "yarn dev --port 3020", "3020", "http://localhost:3020/shop", now - 95min, 2, true));
        rows.back().logPath = "/tmp/web.log";
        rows.push_back(serviceRow("storybook", ServiceRow::Source::agent, "A closed conversation", "Designer",
                                  "yarn storybook", "6006", std::nullopt, now - 26h, std::nullopt, false));
        rows.push_back(serviceRow("api", ServiceRow::Source::person, "You", "", "cargo run --bin api", "3000-3009",
                                  std::nullopt, now - 4min, std::nullopt, true));
        rows.push_back(serviceRow("Environment 2 stack", ServiceRow::Source::environment, "Setup command",
                                  "environment 2", "the project's setup command", "3020-3029", std::nullopt,
                                  now - 3h, 2, false));
        error = "‘db’ (pid 41022) did not stop.";
    }
    // The who dots wear the project's own colour.
    services->show(rows, error, now, ProjectPalette(std::string("#4f7cac")).background);
    column->addWidget(services);
    return page;
}

QWidget *emptyPage(ViewFixture &fixture)
{
    static NoDocuments documents;
    return new WorkspaceProcesses(fixture.root(), documents);
}

// A root model of the scene's own (the fixture's is shared by the light
// and the dark drawing), whose terminals end with the scene.
class ProjectHolder final : public QObject {
public:
    ProjectHolder(QObject *parent, ViewFixture &fixture) : QObject(parent), model(fixture.app.makeRoot(false)) {}
    ~ProjectHolder() override { model->shutdown(); }
    std::unique_ptr<AppModel> model;
};

// The page of a project with two runs of code in its folder, one still
// running and chosen, one ended.
QWidget *pageWithTerminals(ViewFixture &fixture)
{
    static NoDocuments documents;
    auto *page = new BackgroundPage;
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    AppModel &root = *(new ProjectHolder(page, fixture))->model;
    const std::filesystem::path project = fixture.app.makeProject("shop");
    AppModel &session = *openSceneSession(root, project);
    TerminalSession::Environment environment{{"PATH", "/usr/bin:/bin"}, {"SHELL", "/bin/sh"}, {"HOME", "/tmp"}};
    const QByteArray output = "\x1b[42;30;1m PASS \x1b[0m src/cart.test.ts\r\n"
                              "\x1b[1mTests:\x1b[0m \x1b[32;1m12 passed\x1b[0m, 12 total\r\n";
    auto tests = root.newTerminalSession(project, environment,
                                         "clear; printf '" + output.toStdString() + "'; exec sleep 600");
    tests->setTitle("yarn test --watch");
    auto lint = root.newTerminalSession(project, environment, std::string("exit 1"));
    root.shared().setCodeRunSessions({tests, lint});
    waitUntil([&] { return tests->replay().contains("12 total") && !lint->running(); });
    auto *processes = new WorkspaceProcesses(session, documents, page);
    processes->selectTerminal(tests->id());
    column->addWidget(processes);
    return page;
}

QWidget *servicesSheet(const char *state)
{
    auto *sheet = new StartServiceSheet(std::filesystem::path("/home/ada/shop"), {});
    if (std::string(state) != "empty") {
        StartServiceForm form;
        form.name = "web";
        form.command = "yarn dev";
        form.cwd = "frontend";
        form.ports = "3000-3009";
        form.url = "http://localhost:3000";
        sheet->setForm(form);
    }
    if (std::string(state) == "failed")
        sheet->showFailure("The folder /home/ada/shop/frontend does not exist.");
    return sheet;
}

// What a person's terminal shows after a few commands: colours of the
// sixteen, the 256 and truecolour, bold, a wide character and a
// link.
QByteArray terminalStream()
{
    QByteArray bytes;
    const QByteArray prompt = "\x1b[1;32mada@shop\x1b[0m:\x1b[1;34m~/shop\x1b[0m$ ";
    bytes += prompt + "git status --short\r\n";
    bytes += " \x1b[31mM\x1b[0m src/cart.ts\r\n\x1b[32mA\x1b[0m  src/checkout.ts\r\n\x1b[31m??\x1b[0m notes.md\r\n";
    bytes += prompt + "yarn test\r\n";
    bytes += "\x1b[42;30;1m PASS \x1b[0m src/cart.test.ts \x1b[2m(1.2 s)\x1b[0m\r\n";
    bytes += "\x1b[41;97;1m FAIL \x1b[0m src/checkout.test.ts\r\n";
    bytes += "  \x1b[31m\xe2\x97\x8f totals \xe2\x80\xba rounds to cents\x1b[0m\r\n";
    bytes += "    Expected: \x1b[32m12.30\x1b[0m  Received: \x1b[31m12.3\x1b[0m\r\n";
    bytes += "\x1b[1mTests:\x1b[0m \x1b[31;1m1 failed\x1b[0m, \x1b[32;1m11 passed\x1b[0m, 12 total\r\n";
    bytes += prompt + "./palette\r\n";
    for (int index = 16; index < 232; index += 6)
        bytes += "\x1b[48;5;" + QByteArray::number(index) + "m ";
    bytes += "\x1b[0m\r\n";
    for (int step = 0; step < 72; ++step)
        bytes += "\x1b[48;2;" + QByteArray::number(255 - step * 3) + ";" + QByteArray::number(80 + step * 2) + ";"
               + QByteArray::number(step * 3) + "m ";
    bytes += "\x1b[0m\r\n";
    bytes += "\x1b[32m\xe2\x9c\x93\x1b[0m build \xf0\x9f\x98\x80 wide  Docs: \x1b[4mhttps://example.com/guide\x1b[0m\r\n";
    bytes += prompt;
    return bytes;
}

// The window's content over a real shell that prints the stream and then
// waits; the shell is stopped when the scene goes.
class TerminalScene final : public QWidget {
public:
    explicit TerminalScene(std::shared_ptr<TerminalSession> session) : m_session(std::move(session))
    {
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new TerminalWindowContent(m_session, this));
    }
    ~TerminalScene() override { m_session->stop(); }

private:
    std::shared_ptr<TerminalSession> m_session;
};

QWidget *terminalWindow(ViewFixture &fixture)
{
    const std::filesystem::path stream = fixture.app.home / "terminal-stream";
    const QByteArray bytes = terminalStream();
    QFile file(QString::fromStdString(stream.string()));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    file.close();
    TerminalSession::Environment environment{{"PATH", "/usr/bin:/bin"}, {"SHELL", "/bin/sh"}, {"HOME", "/tmp"}};
    auto session = fixture.root().newTerminalSession("/tmp", environment,
                                                     "clear; cat '" + stream.string() + "'; exec sleep 600");
    // The terminal's line discipline turns each line feed into a carriage
    // return and a line feed, so the replay ends with the stream's last line
    // (the prompt) but never with the stream itself.
    const QByteArray prompt = bytes.mid(bytes.lastIndexOf('\n') + 1);
    waitUntil([&] {
        const QByteArray shown = session->replay();
        return shown.contains("https://example.com/guide") && shown.endsWith(prompt);
    });
    return new TerminalScene(std::move(session));
}

} // namespace

void addServicesScreens(ScreenCatalog &catalog)
{
    const QString area = QStringLiteral("services");
    catalog.add({area, QStringLiteral("rows"), {1040, 420}, [](ViewFixture &fixture) { return section(fixture, true); }});
    catalog.add({area, QStringLiteral("empty"), {1040, 260}, [](ViewFixture &fixture) { return section(fixture, false); }});
    catalog.add({area, QStringLiteral("page-empty"), {1040, 640}, [](ViewFixture &fixture) { return emptyPage(fixture); }});
    catalog.add({area, QStringLiteral("page-terminals"), {1040, 640}, pageWithTerminals});
    catalog.add({area, QStringLiteral("sheet-empty"), {520, 340}, [](ViewFixture &) { return servicesSheet("empty"); }});
    catalog.add({area, QStringLiteral("sheet-filled"), {520, 340}, [](ViewFixture &) { return servicesSheet("filled"); }});
    catalog.add({area, QStringLiteral("sheet-failed"), {520, 370}, [](ViewFixture &) { return servicesSheet("failed"); }});
    catalog.add({area, QStringLiteral("terminal-window"), TerminalWindow::contentSize, terminalWindow});
}

} // namespace quorl::testing
