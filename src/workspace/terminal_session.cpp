#include "workspace/terminal_session.h"

#include "platform/desktop/pseudo_terminal.h"
#include "workspace/terminal_view.h"
#include "workspace/workspace_worktrees.h"

#include <QTimer>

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
    m_views.push_back(&view);
    if (!m_activeView)
        m_activeView = &view;
    m_joining.push_back(Joining{&view, m_replay, m_replay.size()});
    catchUp(view);
}

void TerminalSession::catchUp(TerminalView &view)
{
    const auto joining = std::ranges::find(m_joining, &view, &Joining::view);
    if (joining == m_joining.end())
        return;
    // A piece is either replay or output that came since, never both: what
    // the view says while it catches up on the replay answers old output
    // and is dropped, while the rest is answered as it would have been.
    const bool replayed = joining->replayLeft > 0;
    const qsizetype length = std::min(replayed ? joining->replayLeft : joining->waiting.size(), catchUpPiece);
    const QByteArray piece = joining->waiting.left(length);
    joining->waiting.remove(0, length);
    if (replayed)
        joining->replayLeft -= length;
    // Done before the piece is fed: output that comes later goes to the
    // view as to any other.
    if (joining->waiting.isEmpty())
        m_joining.erase(joining);
    else
        catchUpSoon();
    if (piece.isEmpty())
        return;
    bool &feeding = replayed ? m_replaying : m_feeding;
    feeding = true;
    view.feed(piece);
    feeding = false;
}

void TerminalSession::catchUpSoon()
{
    if (std::exchange(m_catchUpDue, true))
        return;
    QTimer::singleShot(0, this, [this] {
        m_catchUpDue = false;
        // Feeding a view may make others leave.
        std::vector<TerminalView *> joining;
        for (const Joining &waiting : m_joining)
            joining.push_back(waiting.view);
        for (TerminalView *view : joining)
            catchUp(*view);
    });
}

void TerminalSession::detach(TerminalView &view)
{
    std::erase(m_views, &view);
    std::erase_if(m_joining, [&view](const Joining &joining) { return joining.view == &view; });
    view.setReceiver(nullptr);
    if (m_activeView == &view)
        m_activeView = m_views.empty() ? nullptr : m_views.front();
}

void TerminalSession::received(const QByteArray &bytes)
{
    m_replay.append(bytes);
    if (m_replay.size() > replayLimit)
        m_replay.remove(0, m_replay.size() - replayLimit);
    for (Joining &joining : m_joining)
        joining.waiting.append(bytes);
    m_feeding = true;
    // A view may leave while it is fed, so the list is copied.
    const std::vector<TerminalView *> views = m_views;
    for (TerminalView *view : views)
        if (std::ranges::find(m_views, view) != m_views.end()
            && std::ranges::find(m_joining, view, &Joining::view) == m_joining.end())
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
