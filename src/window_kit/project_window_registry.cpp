#include "window_kit/project_window_registry.h"

#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "app/recent_projects.h"
#include "window_kit/app_delegate.h"

#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>

namespace quorl {

namespace {

void standardPrompt(QWidget *window, const ClosePrompt &prompt, std::function<void(bool)> done)
{
    QMessageBox *alert =
        alertBox(QString::fromStdString(prompt.message), QString::fromStdString(prompt.detail), window);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setWindowModality(Qt::WindowModal);
    QPushButton *keep = alert->addButton(QString::fromUtf8(ProjectWindowRegistry::keepOpenButton),
                                         QMessageBox::RejectRole);
    QPushButton *stop = alert->addButton(QString::fromUtf8(ProjectWindowRegistry::stopAndCloseButton),
                                         QMessageBox::AcceptRole);
    alert->setDefaultButton(keep);
    QObject::connect(alert, &QMessageBox::finished, alert,
                     [alert, stop, done] { done(alert->clickedButton() == stop); });
    alert->open();
}

// The saved frame as a window's geometry, or none when a number of it is
// beyond what any window can have (Qt's own largest widget size, on either
// side of the origin), as a damaged workspace file may hold: cast to int
// such a number has no defined value, and would put the window off every
// screen.
std::optional<QRect> geometryOf(const std::array<double, 4> &frame)
{
    for (const double number : frame)
        if (!(std::fabs(number) <= QWIDGETSIZE_MAX))
            return std::nullopt;
    return QRect(int(frame[0]), int(frame[1]), int(frame[2]), int(frame[3]));
}

std::array<double, 4> frameOf(const QWidget *window)
{
    const QRect frame = window->geometry();
    return {double(frame.x()), double(frame.y()), double(frame.width()), double(frame.height())};
}

} // namespace

ProjectWindowRegistry::ProjectWindowRegistry(Prompt prompt, QObject *parent)
    : QObject(parent), m_prompt(prompt ? std::move(prompt) : Prompt(standardPrompt))
{
}

ProjectWindowRegistry::~ProjectWindowRegistry() = default;

void ProjectWindowRegistry::registerWindow(QWidget *window, AppModel &session, bool workspace)
{
    if (!window)
        return;
    window = window->window();
    if (const auto found = m_entries.find(window); found != m_entries.end()) {
        if (found->second.session != &session) {
            found->second.session = &session;
            recount();
        }
        return;
    }
    window->installEventFilter(this);
    connect(window, &QObject::destroyed, this, [this](QObject *gone) {
        m_entries.erase(static_cast<QWidget *>(gone));
        m_confirmed.erase(static_cast<QWidget *>(gone));
        recount();
    });
    m_entries[window] = {window, &session, workspace};
    if (workspace && session.windowFrame && m_framesApplied.insert(&session).second)
        if (const std::optional<QRect> geometry = geometryOf(*session.windowFrame))
            window->setGeometry(*geometry);
    recount();
}

AppModel *ProjectWindowRegistry::session(const QWidget *window) const
{
    if (!window)
        return nullptr;
    const auto found = m_entries.find(window->window());
    return found == m_entries.end() ? nullptr : found->second.session.data();
}

std::vector<QWidget *> ProjectWindowRegistry::windows(const AppModel &session) const
{
    std::vector<QWidget *> result;
    for (const auto &[key, entry] : m_entries)
        if (entry.window && entry.session == &session)
            result.push_back(entry.window);
    return result;
}

std::string ProjectWindowRegistry::displayName(const AppModel &session)
{
    const auto &project = session.project();
    if (!project)
        return "the project";
    for (const RecentProject &recent : session.shared().recentProjects())
        if (recent.path == project->string())
            return recent.name;
    return project->filename().string();
}

void ProjectWindowRegistry::recount()
{
    std::erase_if(m_entries, [](const auto &item) { return !item.second.window || !item.second.session; });
    std::map<AppModel *, int> counts;
    for (const auto &[key, entry] : m_entries)
        ++counts[entry.session.data()];
    for (const auto &[session, count] : counts)
        if (session->windowCount() != count)
            session->setWindowCount(count);
    if (!counts.empty())
        Q_EMIT counts.begin()->first->shared().willChange();
}

bool ProjectWindowRegistry::eventFilter(QObject *watched, QEvent *event)
{
    auto *window = qobject_cast<QWidget *>(watched);
    if (!window || !window->isWindow())
        return false;
    switch (event->type()) {
    case QEvent::Close:
        if (!shouldClose(window)) {
            event->ignore();
            return true;
        }
        willClose(window);
        return false;
    case QEvent::Move:
    case QEvent::Resize:
        frameChanged(window);
        return false;
    default:
        return false;
    }
}

bool ProjectWindowRegistry::shouldClose(QWidget *window)
{
    if (m_confirmed.erase(window))
        return true;
    const auto found = m_entries.find(window);
    if (found == m_entries.end() || !found->second.session)
        return true;
    AppModel &session = *found->second.session;
    // Quitting closes every window; the sessions stay as they are, to be
    // saved and restored.
    if (session.shared().terminating || windows(session).size() > 1)
        return true;
    const ProjectCloseDecision decision = session.closeDecision();
    const auto prompt = closePrompt(decision, displayName(session));
    if (!prompt) {
        closeSessionOf(session);
        return true;
    }
    QPointer<QWidget> target(window);
    QPointer<AppModel> model(&session);
    m_prompt(window, *prompt, [this, target, model](bool stop) {
        if (!stop || !target)
            return;
        if (model) {
            model->stopAgents();
            closeSessionOf(*model);
        }
        m_confirmed.insert(target);
        target->close();
    });
    return false;
}

void ProjectWindowRegistry::willClose(QWidget *window)
{
    const auto found = m_entries.find(window);
    if (found == m_entries.end())
        return;
    const Entry entry = found->second;
    m_entries.erase(found);
    window->removeEventFilter(this);
    if (!entry.session)
        return;
    AppModel &session = *entry.session;
    if (entry.workspace)
        session.windowFrame = frameOf(window);
    if (session.shared().terminating)
        return;
    recount();
    const bool hasWindows = !windows(session).empty();
    if (!hasWindows)
        session.setWindowCount(0);
    AppModel *parent = session.parentModel();
    if (hasWindows || !parent) {
        session.saveWorkspace();
        return;
    }
    const auto &sessions = session.shared().sessions();
    const bool listed = std::any_of(sessions.begin(), sessions.end(),
                                    [&](const auto &candidate) { return candidate.get() == &session; });
    if (listed && session.closeDecision().kind == ProjectCloseDecision::Kind::closeNow)
        parent->closeSession(session);
    else
        session.saveWorkspace();
}

void ProjectWindowRegistry::frameChanged(QWidget *window)
{
    const auto found = m_entries.find(window);
    if (found == m_entries.end() || !found->second.workspace || !found->second.session || !window->isVisible())
        return;
    found->second.session->windowFrame = frameOf(window);
    saveSoon(*found->second.session);
}

void ProjectWindowRegistry::closeSessionOf(AppModel &session)
{
    AppModel *parent = session.parentModel();
    (parent ? *parent : session).closeSession(session);
}

// A drag or resize sends a stream of events; the workspace is written once
// per turn of the event loop, not once per event.
void ProjectWindowRegistry::saveSoon(AppModel &session)
{
    const bool first = m_pendingSaves.empty();
    if (std::find(m_pendingSaves.begin(), m_pendingSaves.end(), &session) == m_pendingSaves.end())
        m_pendingSaves.push_back(&session);
    if (!first)
        return;
    QTimer::singleShot(0, this, [this] {
        const auto pending = std::move(m_pendingSaves);
        m_pendingSaves.clear();
        for (const auto &model : pending)
            if (model)
                model->saveWorkspace();
    });
}

} // namespace quorl
