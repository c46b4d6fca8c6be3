#include "platform/desktop/termination_signals.h"

#include "core/quorl_error.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorl {
namespace {

// A signal handler can reach nothing but static storage; this one holds the
// write end of the pipe to the main thread and nothing else.
int signalWriteEnd = -1;

// Every signal that asks the program to end: a kill or a logout's SIGTERM,
// Ctrl-C's SIGINT and the SIGHUP of a terminal closed or a login session
// ended. Caught and let go as one list, so none is left to its default,
// which ends the program without its quit.
constexpr int endingSignals[] = {SIGTERM, SIGINT, SIGHUP};

void handleEndingSignals(void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : endingSignals)
        ::sigaction(signalNumber, &action, nullptr);
}

void forward(int signalNumber)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const auto written = ::write(signalWriteEnd, &byte, 1);
    errno = saved;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
        throw QuorlError(std::string("The termination signals could not be watched: ") + std::strerror(errno) + ".");
    m_readEnd = ends[0];
    signalWriteEnd = ends[1];
    handleEndingSignals(forward);
    m_notifier = new QSocketNotifier(m_readEnd, QSocketNotifier::Read, this);
    QObject::connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::drain);
}

TerminationSignals::~TerminationSignals()
{
    handleEndingSignals(SIG_DFL);
    ::close(signalWriteEnd);
    signalWriteEnd = -1;
    ::close(m_readEnd);
}

void TerminationSignals::drain()
{
    unsigned char byte = 0;
    while (::read(m_readEnd, &byte, 1) == 1)
        Q_EMIT received(byte);
}

} // namespace quorl
