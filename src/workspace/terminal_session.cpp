#include "workspace/terminal_session.h"

#include "platform/desktop/pseudo_terminal.h"
#include "workspace/terminal_view.h"
#include "workspace/workspace_worktrees.h"

#include <algorithm>

namespace quorl {

namespace {

std::vector<std::string> shellArguments(const std::string &shell, const std::optional<std::string> &command)
{
    if (!command)
        return {shell, "-l"};
    return {shell, "-l", "-i", "-c", *command + "\nexec " + shell + " -l"};
}

} // namespace

TerminalSession::TerminalSession(std::filesystem::path cwd, const Environment &environment,
                                 const std::optional<std::string> &command, QObject *parent)
    : QObject(parent), m_cwd(std::move(cwd))
{
    Environment variables = environment;
    variables["TERM"] = "xterm-256color";
    variables["COLORTERM"] = "truecolor";
    m_arguments = shellArguments(WorkspaceWorktrees::shell(environment), command);
    m_terminal = std::make_unique<PseudoTerminal>(PseudoTerminal::Launch{
        m_cwd, variables, m_arguments, static_cast<unsigned short>(m_columns), static_cast<unsigned short>(m_rows)});
    connect(m_terminal.get(), &PseudoTerminal::output, this, &TerminalSession::received);
    connect(m_terminal.get(), &PseudoTerminal::finished, this, &TerminalSession::ended);
}

TerminalSession::~TerminalSession()
{
    for (TerminalView *view : m_views)
        view->setReceiver(nullptr);
}

qint64 TerminalSession::processID() const
{
    return m_terminal->processID();
}

void TerminalSession::setTitle(std::string title)
{
    m_title = std::move(title);
    Q_EMIT changed();
}

void TerminalSession::attach(TerminalView &view)
{
    view.setReceiver(this);
    // What the view says while it catches up answers old output: dropped.
    m_replaying = true;
    view.feed(m_replay);
    m_replaying = false;
    m_views.push_back(&view);
    if (!m_activeView)
        m_activeView = &view;
}

void TerminalSession::detach(TerminalView &view)
{
    std::erase(m_views, &view);
    view.setReceiver(nullptr);
    if (m_activeView == &view)
        m_activeView = m_views.empty() ? nullptr : m_views.front();
}

void TerminalSession::received(const QByteArray &bytes)
{
    m_replay.append(bytes);
    if (m_replay.size() > replayLimit)
        m_replay.remove(0, m_replay.size() - replayLimit);
    m_feeding = true;
    // A view may leave while it is fed, so the list is copied.
    const std::vector<TerminalView *> views = m_views;
    for (TerminalView *view : views)
        if (std::find(m_views.begin(), m_views.end(), view) != m_views.end())
            view->feed(bytes);
    m_feeding = false;
    Q_EMIT output(bytes);
}

void TerminalSession::viewInput(TerminalView &view, const QByteArray &bytes)
{
    if (m_replaying)
        return;
    if (m_feeding) {
        // The view answers a query in the output: once, by the active view.
        if (&view == m_activeView)
            m_terminal->write(bytes.toStdString());
        return;
    }
    m_activeView = &view;
    viewResized(view, view.columns(), view.rows());
    m_terminal->write(bytes.toStdString());
}

void TerminalSession::viewResized(TerminalView &view, int columns, int rows)
{
    if (&view != m_activeView || m_replaying)
        return;
    m_columns = std::clamp(columns, 1, 65535);
    m_rows = std::clamp(rows, 1, 65535);
    applySize();
}

void TerminalSession::applySize()
{
    if (m_running)
        m_terminal->resize(static_cast<unsigned short>(m_columns), static_cast<unsigned short>(m_rows));
}

void TerminalSession::viewLink(const std::string &text)
{
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (!url.isValid())
        return;
    // Compared as written: an upper-case scheme is not one of these.
    const QString written = QString::fromStdString(text).section(u':', 0, 0);
    if (written == u"https" || written == u"http")
        Q_EMIT webLinkRequested(url);
    else if (written == u"mailto")
        Q_EMIT mailLinkRequested(url);
}

void TerminalSession::viewTitle(TerminalView &, std::string title)
{
    if (!m_replaying)
        setTitle(std::move(title));
}

void TerminalSession::viewBell(TerminalView &view)
{
    if (!m_replaying && (!m_feeding || &view == m_activeView))
        Q_EMIT bellRang();
}

void TerminalSession::write(const std::string &bytes)
{
    m_terminal->write(bytes);
}

void TerminalSession::stop()
{
    if (m_running)
        m_terminal->stop();
}

void TerminalSession::ended()
{
    m_exitCode = m_terminal->exitCode();
    m_running = false;
    m_title = "Exited (" + std::to_string(m_exitCode.value_or(-1)) + ")";
    Q_EMIT changed();
}

SharedTerminalWindow::SharedTerminalWindow(std::shared_ptr<TerminalSession> session, std::string title)
    : m_session(std::move(session)), m_title(std::move(title))
{
}

void SharedTerminalWindow::setTitle(std::string title)
{
    m_title = std::move(title);
    Q_EMIT titleChanged();
}

void SharedTerminalWindow::show()
{
    ++m_timesShown;
    Q_EMIT shown();
}

void SharedTerminalWindow::close()
{
    Q_EMIT closing();
    if (auto onClose = std::exchange(m_onClose, {}))
        onClose();
}

} // namespace quorl
