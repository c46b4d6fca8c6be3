// Quorl's end cut down to what matters for a child that ignores the stop:
// `stopped_child <folder> terminal|job|connection` starts a program that
// ignores the termination and the hang-up (in a terminal, as a job of a
// terminal's shell, or as an agent connection's child), stops it, lets its
// owner go and ends at once, as a quit right after the stop does. Before it
// ends it prints a line "group <id>" for each process group that must not
// outlive it, and "kept <id>" for a job in the background that must.
#include "core/rpc/rpc_child.h"
#include "core/time/clock.h"
#include "platform/desktop/pseudo_terminal.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

const std::string ignoresTheStop = "trap '' TERM HUP; ";

bool runUntil(const std::function<bool()> &condition)
{
    const QDeadlineTimer deadline(std::chrono::seconds(20));
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    return condition();
}

void print(const char *kind, pid_t pid)
{
    std::printf("%s %d\n", kind, int(pid));
    std::fflush(stdout);
}

int stopTerminal(const std::string &folder, bool asJob)
{
    // A job of its own as bash with job control runs it; beside it a job in
    // the background that outlives a hang-up, as nohup makes it.
    const std::string script = asJob ? "set -m; (trap '' TERM HUP; exec sleep 300) & echo $! > background; "
            + ignoresTheStop + "sh -c 'echo ready; exec sleep 300'; exit 3"
                                     : ignoresTheStop + "echo ready; sleep 300";
    auto terminal = std::make_unique<quorl::PseudoTerminal>(quorl::PseudoTerminal::Launch{
        folder, {{"PATH", "/usr/bin:/bin"}}, {asJob ? "/bin/bash" : "/bin/sh", "-c", script}});
    QByteArray output;
    QObject::connect(
        terminal.get(), &quorl::PseudoTerminal::output, [&output](const QByteArray &bytes) { output += bytes; });
    if (!runUntil([&] { return output.contains("ready") && terminal->foregroundProcessGroup() > 1; }))
        return 1;
    print("group", terminal->processID());
    print("group", terminal->foregroundProcessGroup());
    if (asJob) {
        QFile background(QString::fromStdString(folder + "/background"));
        if (!background.open(QIODevice::ReadOnly))
            return 1;
        print("kept", background.readAll().trimmed().toInt());
    }
    terminal->stop();
    return 0;
}

int stopConnection()
{
    auto child = std::make_unique<quorl::RPCChild>(quorl::SystemClock::shared(), std::chrono::seconds(2), "/bin/sh",
        std::vector<std::string>{"-c", ignoresTheStop + "echo ready; exec sleep 300"},
        std::map<std::string, std::string>{{"PATH", "/usr/bin:/bin"}}, nullptr);
    std::string output;
    child->setOnOutput([&output](std::string_view chunk) { output += chunk; });
    if (!runUntil([&] { return output.find("ready") != std::string::npos; }))
        return 1;
    print("group", child->pid());
    child->terminate();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 3)
        return 2;
    const std::string mode = argv[2];
    if (mode == "terminal" || mode == "job")
        return stopTerminal(argv[1], mode == "job");
    if (mode == "connection")
        return stopConnection();
    return 2;
}
