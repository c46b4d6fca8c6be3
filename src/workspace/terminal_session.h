#pragma once

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <QUuid>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorl {

class PseudoTerminal;
class TerminalView;

// One login shell on a pseudo-terminal of its own, owned by the application
// and shown by any number of views. A view that joins first gets the last
// 4 MiB of output; output then goes to every view; typing in any of them
// reaches the shell. The active view's size is the terminal's size, and
// only it answers queries in the output. Main thread only.
//
// A view draws what it is fed at the cost of a whole screen for every line
// that scrolls, so 4 MiB of short lines held the window for seconds: a
// joining view is fed as much at once as the terminal reads in a turn, and
// the rest, with the output that comes meanwhile, a piece per turn.
class TerminalSession : public QObject {
    Q_OBJECT

public:
    using Environment = std::map<std::string, std::string>;

    static constexpr qsizetype replayLimit = 4 * 1024 * 1024;
    // What a joining view is fed in one turn of the event loop.
    static constexpr qsizetype catchUpPiece = 64 * 1024;

    // The shell is the account's (WorkspaceWorktrees::shell); a command runs
    // in an interactive login shell that then becomes a fresh login shell,
    // so the terminal stays usable after it. Throws QuorlError when the
    // terminal cannot be started.
    TerminalSession(std::filesystem::path cwd, const Environment &environment,
                    const std::optional<std::string> &command, QObject *parent = nullptr);
    // Sends no signal: owners that mean to end the shell call stop() first.
    ~TerminalSession() override;

    const QUuid &id() const { return m_id; }
    const std::filesystem::path &cwd() const { return m_cwd; }
    bool running() const { return m_running; }
    std::optional<int> exitCode() const { return m_exitCode; }
    const std::string &title() const { return m_title; }
    void setTitle(std::string title);
    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    // The program and arguments the shell was started with.
    const std::vector<std::string> &arguments() const { return m_arguments; }
    const QByteArray &replay() const { return m_replay; }
    // The shell's process id, for diagnostics; it leads the terminal's session.
    qint64 processID() const;

    void attach(TerminalView &view);
    void detach(TerminalView &view);
    const std::vector<TerminalView *> &views() const { return m_views; }
    TerminalView *activeView() const { return m_activeView; }

    // What a view reports.
    void viewResized(TerminalView &view, int columns, int rows);
    void viewInput(TerminalView &view, const QByteArray &bytes);
    // A title in replayed output is old news and is dropped.
    void viewTitle(TerminalView &view, std::string title);
    // http and https links go to the browser routes, mailto to the system;
    // any other text is ignored.
    void viewLink(const std::string &text);
    // Every view rings at each bell it is fed: only the active view's ring
    // counts, and none from replayed output.
    void viewBell(TerminalView &view);

    // Writes to the shell as typed input.
    void write(const std::string &bytes);
    // SIGTERM to the terminal's foreground process group, then the shell is
    // ended; the state changes when the exit is reported.
    void stop();

Q_SIGNALS:
    void output(const QByteArray &bytes);
    void changed();
    void webLinkRequested(const QUrl &url);
    void mailLinkRequested(const QUrl &url);
    void bellRang();

private:
    // A view still being fed what came before it joined: what is left of
    // the replay it was given, then output that came since.
    struct Joining {
        TerminalView *view;
        QByteArray waiting;
        qsizetype replayLeft = 0;
    };

    void received(const QByteArray &bytes);
    // Feeds the view the next piece of what it waits for.
    void catchUp(TerminalView &view);
    void catchUpSoon();
    void ended();
    void applySize();

    QUuid m_id = QUuid::createUuid();
    bool m_running = true;
    std::string m_title = "Terminal";
    std::optional<int> m_exitCode;
    std::filesystem::path m_cwd;
    std::vector<std::string> m_arguments;
    std::unique_ptr<PseudoTerminal> m_terminal;
    std::vector<TerminalView *> m_views;
    TerminalView *m_activeView = nullptr;
    QByteArray m_replay;
    std::vector<Joining> m_joining;
    bool m_catchUpDue = false;
    bool m_feeding = false;
    bool m_replaying = false;
    int m_columns = 100;
    int m_rows = 24;
};

// A window of its own that shows one terminal session. The window itself
// belongs to the views, which follow shown() and closing(); this keeps what
// the model decides of it.
class SharedTerminalWindow : public QObject {
    Q_OBJECT

public:
    SharedTerminalWindow(std::shared_ptr<TerminalSession> session, std::string title);

    const std::shared_ptr<TerminalSession> &session() const { return m_session; }
    const std::string &title() const { return m_title; }
    void setTitle(std::string title);
    bool isKeyWindow() const { return m_key; }
    void setKeyWindow(bool key) { m_key = key; }
    int timesShown() const { return m_timesShown; }

    void setOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }
    void show();
    // Closes the window; its close callback runs. The session runs on.
    void close();

Q_SIGNALS:
    void shown();
    void titleChanged();
    void closing();

private:
    std::shared_ptr<TerminalSession> m_session;
    std::string m_title;
    bool m_key = false;
    int m_timesShown = 0;
    std::function<void()> m_onClose;
};

} // namespace quorl
