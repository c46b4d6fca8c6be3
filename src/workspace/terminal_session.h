#pragma once

#include <QObject>
#include <QUuid>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace quorl {

class PseudoTerminal;

// A login shell on a pseudo-terminal of its own, in a folder and with an
// environment; a given command runs first and the shell stays interactive
// after it. Its output goes to whoever shows it.
class TerminalSession : public QObject {
    Q_OBJECT

public:
    using Environment = std::map<std::string, std::string>;

    // Throws QuorlError when the terminal cannot be started.
    TerminalSession(std::filesystem::path cwd, const Environment &environment,
                    const std::optional<std::string> &command, QObject *parent = nullptr);
    ~TerminalSession() override;

    const QUuid &id() const { return m_id; }
    const std::filesystem::path &cwd() const { return m_cwd; }
    bool running() const;
    std::optional<int> exitCode() const;
    const std::string &title() const { return m_title; }
    void setTitle(std::string title);

    void write(const std::string &bytes);
    // A terminate signal to the foreground job, then the shell ends.
    void stop();

Q_SIGNALS:
    void output(const QByteArray &bytes);
    void changed();

private:
    QUuid m_id = QUuid::createUuid();
    std::filesystem::path m_cwd;
    std::string m_title;
    std::unique_ptr<PseudoTerminal> m_terminal;
};

// A window of its own that shows one terminal session. The window itself
// belongs to the views; this keeps what the model decides of it.
class SharedTerminalWindow {
public:
    SharedTerminalWindow(std::shared_ptr<TerminalSession> session, std::string title);

    const std::shared_ptr<TerminalSession> &session() const { return m_session; }
    const std::string &title() const { return m_title; }
    void setTitle(std::string title) { m_title = std::move(title); }
    bool isKeyWindow() const { return m_key; }
    void setKeyWindow(bool key) { m_key = key; }
    int timesShown() const { return m_timesShown; }

    void setOnClose(std::function<void()> onClose) { m_onClose = std::move(onClose); }
    void show() { ++m_timesShown; }
    // Closes the window; its close callback runs.
    void close();

private:
    std::shared_ptr<TerminalSession> m_session;
    std::string m_title;
    bool m_key = false;
    int m_timesShown = 0;
    std::function<void()> m_onClose;
};

} // namespace quorl
