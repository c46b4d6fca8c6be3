#include "app/browser_routes.h"
#include "app/conversations/conversation_runtime.h"
#include "app/lifecycle_hooks.h"
#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "app/model/app_shared.h"
#include "conversations/conversation_code_run.h"
#include "core/json/state_json.h"
#include "core/quorl_error.h"
#include "core/rpc/rpc_connection.h"
#include "core/rpc/rpc_process.h"
#include "core/text/user_characters.h"
#include "platform/browsers/browser_opener.h"
#include "workspace/terminal_session.h"

namespace quorl {
namespace fs = std::filesystem;
namespace {

constexpr qsizetype titleLength = 60;

// The first line of the code's first 60 characters, counted as a person
// reads them, so an emoji or an accented letter at the end stays whole.
std::string codeTitle(const std::string &code)
{
    const QString head = firstCharacters(QString::fromStdString(code), titleLength);
    return head.section(QLatin1Char('\n'), 0, 0).toStdString();
}

} // namespace

std::shared_ptr<TerminalSession> AppModel::newTerminalSession(const fs::path &cwd,
                                                             const std::map<std::string, std::string> &environment,
                                                             const std::optional<std::string> &command)
{
    auto session = std::make_shared<TerminalSession>(cwd, environment, command);
    const std::weak_ptr<AppShared> shared = m_shared;
    QObject::connect(session.get(), &TerminalSession::webLinkRequested, session.get(), [shared](const QUrl &link) {
        if (const auto alive = shared.lock(); alive && alive->browserRoutes)
            alive->browserRoutes->open(link);
    });
    // A mail link goes to the desktop's default handler, which alerts its failure as any link's.
    QObject::connect(session.get(), &TerminalSession::mailLinkRequested, session.get(), [shared](const QUrl &link) {
        if (const auto alive = shared.lock())
            alive->browserOpener().openOrAlert(link, std::nullopt);
    });
    QObject::connect(session.get(), &TerminalSession::bellRang, session.get(), [shared] {
        if (const auto alive = shared.lock(); alive && alive->beep)
            alive->beep();
    });
    return session;
}

void AppModel::startTerminal()
{
    if (!m_project)
        return;
    setShowTerminal(true);
    const std::string key = m_project->string();
    auto &terminals = m_shared->terminalSessions;
    if (const auto kept = terminals.find(key); kept != terminals.end() && kept->second->running()) {
        setTerminal(kept->second);
    } else {
        try {
            auto started = newTerminalSession(*m_project, environment(), std::nullopt);
            terminals[key] = started;
            setTerminal(std::move(started));
            setShowTerminal(true);
        } catch (...) {
            setIssue(errorDescription(std::current_exception()));
            return;
        }
    }
    if (revealTerminal)
        revealTerminal();
}

std::shared_ptr<TerminalSession> AppModel::focusedTerminal() const
{
    for (const auto &window : m_shared->windows)
        if (window->isKeyWindow())
            return window->session();
    return m_terminal;
}

void AppModel::showTerminalWindow(const std::shared_ptr<TerminalSession> &terminal, std::string title)
{
    auto window = std::make_unique<SharedTerminalWindow>(terminal, std::move(title));
    SharedTerminalWindow *controller = window.get();
    std::weak_ptr<AppShared> shared = m_shared;
    window->setOnClose([shared, controller] {
        if (const auto alive = shared.lock())
            std::erase_if(alive->windows, [controller](const auto &kept) { return kept.get() == controller; });
    });
    m_shared->windows.push_back(std::move(window));
    if (m_shared->presentTerminalWindow)
        m_shared->presentTerminalWindow(*controller);
    controller->show();
}

void AppModel::popOutTerminal()
{
    if (const auto terminal = focusedTerminal())
        showTerminalWindow(terminal, "Quorl Native — Terminal");
}

void AppModel::stopFocusedTerminal()
{
    if (const auto terminal = focusedTerminal())
        terminal->stop();
}

void AppModel::runCode(const std::string &code, ConversationRuntime &runtime, bool preview)
{
    if (preview) {
        runtime.setNotice("Sample terminal run · no process started.\n" + code);
        return;
    }
    const fs::path cwd = runtime.record().project;
    std::shared_ptr<TerminalSession> started;
    try {
        ConversationCodeRun::validate(code, cwd);
        started = newTerminalSession(cwd, environment(), code);
    } catch (...) {
        runtime.setNotice("Could not run in a terminal: " + errorDescription(std::current_exception()));
        return;
    }
    started->setTitle(codeTitle(code));
    m_shared->terminalSessions[uppercaseUUID(started->id())] = started;
    auto sessions = m_shared->codeRunSessions();
    sessions.push_back(started);
    m_shared->setCodeRunSessions(std::move(sessions));
    reopenCodeTerminal(started);
}

void AppModel::reopenCodeTerminal(const std::shared_ptr<TerminalSession> &terminal)
{
    for (const auto &window : m_shared->windows)
        if (window->session() == terminal) {
            window->show();
            return;
        }
    showTerminalWindow(terminal, "Quorl Native — Terminal");
    m_shared->windows.back()->setTitle("Quorl — " + terminal->title());
}

void AppModel::closeCodeTerminal(const std::shared_ptr<TerminalSession> &terminal)
{
    for (const auto &window : m_shared->windows)
        if (window->session() == terminal) {
            window->close();
            return;
        }
}

void AppModel::shutdown()
{
    m_shared->scheduleTimer.cancel();
    for (auto &[id, timer] : m_shared->limitResumeTimers)
        timer.cancel();
    m_shared->limitResumeTimers.clear();
    saveWorkspace();
    m_shared->terminating = true;
    for (const auto &session : m_shared->sessions()) {
        // A record still opening sets nothing once it has opened: its engine
        // and queue would start work that outlives the program.
        session->m_recordOpening.reset();
        if (session->m_queue)
            session->m_queue->stop();
        if (session->m_engine)
            session->m_engine->stop();
        session->projectSetupTask.cancel();
    }
    markRunningWorkCutShortForRestart();
    saveCutShort();
    for (const auto &runtime : conversations())
        flushLocalState(*runtime);
    std::vector<QUuid> pendingActivity;
    for (const auto &[id, save] : m_shared->activitySaves)
        pendingActivity.push_back(id);
    for (const QUuid &id : pendingActivity)
        flushActivity(id);
    // The agents get the grace period once, all together, before what is
    // left of them is killed: the program may end right after this returns.
    const auto agentsEnd = std::chrono::steady_clock::now() + RPCProcess::terminationGrace;
    m_codex->close();
    m_claude->close();
    for (const auto &[key, terminal] : m_shared->terminalSessions)
        terminal->stop();
    for (const auto &session : m_shared->sessions())
        for (const auto &[id, terminal] : session->m_serviceTerminals)
            terminal->stop();
    m_codex->endClosed(agentsEnd);
    m_claude->endClosed(agentsEnd);
    if (m_services->childProcesses)
        m_services->childProcesses->stopAll(std::chrono::seconds(2));
    m_shared->activityHold.reset();
}

} // namespace quorl
