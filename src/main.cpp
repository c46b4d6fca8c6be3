#include "app/agent_connections.h"
#include "app/app_log.h"
#include "app/app_model.h"
#include "app/setup_refresh_chain.h"
#include "app/workspace_child_processes.h"
#include "core/notification_hub.h"
#include "core/rpc_process.h"
#include "lifecycle/engine/engine_wiring.h"
#include "platform/dbus_desktop_notifications.h"
#include "platform/dbus_desktop_presence.h"
#include "platform/dbus_system_activity.h"
#include "platform/desktop_entry_catalog.h"
#include "platform/inotify_file_watching.h"
#include "platform/termination_signals.h"
#include "record/project_store.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QProcessEnvironment>
#include <QStringList>

#include <csignal>
#include <cstdio>

namespace {

const char *const usage =
    "Usage: quorl [--project <folder>] [--version] [--help]\n"
    "\n"
    "Quorl runs AI coding agents on your projects and keeps each project's\n"
    "lifecycle record. This build has no windows yet: it starts headless,\n"
    "opens its state and the given project (or the projects open when it last\n"
    "quit) and runs until it is terminated.\n"
    "\n"
    "  --project <folder>  open that project folder\n"
    "  --version           print the version and exit\n"
    "  --help              print this text and exit\n";

std::map<std::string, std::string> processEnvironment()
{
    std::map<std::string, std::string> result;
    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString &key : environment.keys())
        result[key.toStdString()] = environment.value(key).toStdString();
    return result;
}

void report(quorl::AppModel &root, const std::string &line)
{
    std::printf("quorl: %s\n", line.c_str());
    std::fflush(stdout);
    root.log().record(line, quorl::LogCategory::app);
}

void reportStart(quorl::AppModel &root)
{
    report(root, "state directory " + root.stateDirectory().string());
    for (const auto &session : root.shared().sessions()) {
        const auto &project = *session->project();
        if (const auto &store = session->record())
            report(root, "opened project " + project.string() + " with its record " + store->url().string());
        else
            report(root, "opened project " + project.string() + " without its record: "
                             + session->recordIssue().value_or("unknown reason"));
    }
    if (const auto &issue = root.issue())
        report(root, "issue: " + *issue);
    if (const auto &issue = root.shared().settingsIssue())
        report(root, "settings issue: " + *issue);
    report(root, "running headless until terminated");
}

// A setup refresh that had begun when the quit came runs to its end, as
// refreshes do, rather than being dropped halfway through its record
// writes; a stuck one is given up after a few seconds.
void finishSetupRefreshes(quorl::AppModel &root)
{
    const auto refreshing = [&root] {
        for (const auto &session : root.shared().sessions())
            if (session->projectSetupTask.isActive())
                return true;
        return false;
    };
    const QDeadlineTimer deadline(std::chrono::seconds(5));
    while (refreshing() && !deadline.hasExpired()) {
        QEventLoop wait;
        QTimer::singleShot(20, &wait, &QEventLoop::quit);
        wait.exec();
    }
}

} // namespace

int main(int argc, char *argv[])
{
    std::signal(SIGPIPE, SIG_IGN);
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORL_VERSION));

    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.contains(QStringLiteral("--version"))) {
        std::printf("quorl %s\n", QUORL_VERSION);
        return 0;
    }
    if (arguments.contains(QStringLiteral("--help")) || arguments.contains(QStringLiteral("-h"))) {
        std::fputs(usage, stdout);
        return 0;
    }
    for (qsizetype index = 0; index < arguments.size(); ++index) {
        if (arguments[index] == QStringLiteral("--project") && index + 1 < arguments.size()) {
            ++index;
            continue;
        }
        if (arguments[index] != QStringLiteral("--project")) {
            std::fprintf(stderr, "quorl: unknown argument \"%s\". Run quorl --help for what this build accepts.\n",
                         qPrintable(arguments[index]));
            return 2;
        }
    }

    quorl::SystemClock &clock = quorl::SystemClock::shared();
    auto environment = processEnvironment();
    quorl::AgentResources resources;
    resources.packaged = (QCoreApplication::applicationDirPath() + QStringLiteral("/resources")).toStdString();
    resources.development = QUORL_SOURCE_RESOURCES;
    quorl::AgentConnections agentClient(environment, resources);
    quorl::NotificationHub hub;
    quorl::DBusSystemActivity systemActivity;
    quorl::InotifyFileWatching fileWatching;
    auto services = std::make_shared<quorl::AppServices>(
        clock, agentClient, hub, systemActivity, fileWatching);
    services->environment = environment;
    for (const QString &argument : QCoreApplication::arguments())
        services->arguments.push_back(argument.toStdString());
    services->home = environment.contains("HOME") ? environment.at("HOME") : std::string("/");
    quorl::DesktopEntryCatalog applications({}, quorl::DesktopEntryCatalog::standardFolders(environment, services->home));
    services->applications = &applications;
    quorl::WorkspaceChildProcesses childProcesses;
    services->childProcesses = &childProcesses;
    quorl::EngineWiring lifecycle;
    services->lifecycle = &lifecycle;
    quorl::DBusDesktopNotifications notifications;
    services->notifications = &notifications;
    quorl::DBusDesktopPresence presence;
    services->presence = &presence;

    // Caught before anything is announced: a termination that follows the
    // announcement at once must still take the orderly way out. It waits
    // in the signal pipe until the event loop runs.
    quorl::TerminationSignals signals;
    quorl::RPCProcess codex(clock);
    quorl::RPCProcess claude(clock);
    quorl::AppModel root(codex, claude, services, std::nullopt, true, true, true, std::nullopt);
    reportStart(root);

    QObject::connect(&signals, &quorl::TerminationSignals::received, &application, [&](int signalNumber) {
        report(root, "signal " + std::to_string(signalNumber) + " received; shutting down");
        root.saveConversationDrafts();
        root.shutdown();
        QCoreApplication::quit();
    });
    const int status = application.exec();
    finishSetupRefreshes(root);
    return status;
}
