#include "workspace/terminal_session.h"

#include "platform/pseudo_terminal.h"

namespace quorl {
namespace {

std::string loginShell(const TerminalSession::Environment &environment)
{
    const auto shell = environment.find("SHELL");
    return shell != environment.end() && !shell->second.empty() ? shell->second : "/bin/bash";
}

} // namespace

TerminalSession::TerminalSession(std::filesystem::path cwd, const Environment &environment,
                                 const std::optional<std::string> &command, QObject *parent)
    : QObject(parent), m_cwd(std::move(cwd))
{
    m_terminal = std::make_unique<PseudoTerminal>(
        PseudoTerminal::Launch{m_cwd, environment, {loginShell(environment), "-l"}, 80, 24});
    connect(m_terminal.get(), &PseudoTerminal::output, this, &TerminalSession::output);
    connect(m_terminal.get(), &PseudoTerminal::finished, this, &TerminalSession::changed);
    // The command is typed into the interactive shell, as a person would,
    // so the shell stays when it ends unless the command itself exits.
    if (command)
        m_terminal->write(*command + "\n");
}

TerminalSession::~TerminalSession() = default;

bool TerminalSession::running() const
{
    return m_terminal->running();
}

std::optional<int> TerminalSession::exitCode() const
{
    return m_terminal->exitCode();
}

void TerminalSession::setTitle(std::string title)
{
    m_title = std::move(title);
    Q_EMIT changed();
}

void TerminalSession::write(const std::string &bytes)
{
    m_terminal->write(bytes);
}

void TerminalSession::stop()
{
    m_terminal->stop();
}

SharedTerminalWindow::SharedTerminalWindow(std::shared_ptr<TerminalSession> session, std::string title)
    : m_session(std::move(session)), m_title(std::move(title))
{
}

void SharedTerminalWindow::close()
{
    if (auto onClose = std::exchange(m_onClose, {}))
        onClose();
}

} // namespace quorl
