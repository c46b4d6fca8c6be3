#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

class QSocketNotifier;

namespace quorl {

// A program on a pseudo-terminal of its own, as a terminal window runs a
// shell. Output arrives on the main thread; the program is the leader of
// its own session.
class PseudoTerminal : public QObject {
    Q_OBJECT

public:
    struct Launch {
        std::filesystem::path cwd;
        std::map<std::string, std::string> environment;
        // The program and its arguments; the program is looked up in PATH
        // when it holds no slash.
        std::vector<std::string> arguments;
        unsigned short columns = 80;
        unsigned short rows = 24;
    };

    // Throws QuorlError when no terminal can be made or the folder is gone.
    explicit PseudoTerminal(const Launch &launch, QObject *parent = nullptr);
    // Sends no signal but the kill a stop left due: the terminal is hung up,
    // as a closed terminal window is, and a program still running is reaped
    // whenever it ends.
    ~PseudoTerminal() override;

    bool running() const { return !m_ended; }
    // The program's exit status once it has ended; 128 + the signal's number
    // when a signal ended it, as shells report it. None when the status
    // could not be learned.
    std::optional<int> exitCode() const { return m_exitCode; }
    pid_t processID() const { return m_pid; }
    // The process group the terminal's input goes to; 0 when unknown.
    pid_t foregroundProcessGroup() const;

    // What the program does not take at once waits, in order, until it
    // reads: a program that reads nothing for a while (a server in the
    // foreground, a stopped job) must not hold the thread.
    void write(std::string_view bytes);
    // The window size the program sees, in cells.
    void resize(unsigned short columns, unsigned short rows);
    // Asks the foreground job to terminate, then hangs up on the program.
    // What is left of that job and of the program's own group once the
    // grace has passed is killed; jobs in the background are left running.
    void stop();

Q_SIGNALS:
    void output(const QByteArray &bytes);
    void finished();

private:
    enum class Reading { turn, all };
    static constexpr int readsPerTurn = 8;
    // Far more than a terminal's buffers hold of an ended program's output
    // (tens of kilobytes on Linux).
    static constexpr qsizetype leftAtTheEnd = 1024 * 1024;
    // Far more than any paste. A program that asks the terminal questions
    // without end and reads none of the answers would otherwise have them
    // kept without end.
    static constexpr std::size_t unwrittenLimit = 8 * 1024 * 1024;
    // As long as the program's other stops give.
    static constexpr std::chrono::seconds stopGrace{2};

    void readOutput(Reading reading);
    void writeUnwritten();
    void dropUnwritten();
    void reap();
    bool endedWithSomethingToKill() const;
    void killWhatIsLeft();

    pid_t m_pid = -1;
    int m_master = -1;
    int m_processDescriptor = -1;
    bool m_ended = false;
    std::optional<int> m_exitCode;
    // Input the terminal has not taken yet, from m_writtenOf on.
    std::string m_unwritten;
    std::size_t m_writtenOf = 0;
    std::unique_ptr<QSocketNotifier> m_outputNotifier;
    std::unique_ptr<QSocketNotifier> m_inputNotifier;
    std::unique_ptr<QSocketNotifier> m_exitNotifier;
    // Runs from a stop until the kill is due.
    QTimer m_kill;
    std::chrono::steady_clock::time_point m_killAt;
    // The foreground job the stop asked to terminate, when it was not the
    // program's own group.
    pid_t m_stoppedJob = 0;
    // The program ended while the kill was due and is left unreaped for it.
    bool m_endedBeforeKill = false;
};

} // namespace quorl
