#include "lifecycle/windows/work/work_popout_window.h"

#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "app/project_window_target.h"
#include "conversations/views/transcript/after_change.h"
#include "lifecycle/engine/snapshot/work_board_model.h"
#include "lifecycle/pages/releases/release_action.h"
#include "lifecycle/pages/releases/release_popout_window.h"
#include "lifecycle/views/work/work_window_line.h"
#include "lifecycle/windows/epic/epic_window.h"
#include "lifecycle/windows/story/story_popout.h"
#include "platform/views/scene_registry.h"
#include "record/project_store.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/style/opening_focus.h"
#include "window_kit/project_scene_content.h"
#include "window_kit/window_trail.h"

#include <QVBoxLayout>

namespace quorl {

const char *const WorkPopoutWindow::scene = "lifecycle-work";

WorkPopoutWindow::WorkPopoutWindow(AppModel &session, WorkPopoutTarget target, Services services, QWidget *parent)
    : QWidget(parent), m_session(&session), m_target(std::move(target)), m_services(services),
      m_board(std::make_unique<WorkBoardModel>(session.services().clock, session.services().hub)),
      m_section{EpicSection::Kind::coordinator, std::nullopt}
{
    setObjectName(QStringLiteral("workPopoutWindow"));
    setMinimumSize(minimumWindowSize);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    // It opens on its loading line: the epic, story or release comes with
    // the board's first read.
    focusFirstControlOnOpening(*this);
    if (m_target.release) {
        ReleasePopoutWindow::Hooks hooks;
        QPointer<AppModel> model = m_session;
        hooks.trail = [model](WindowPlace place) -> QWidget * {
            return model ? new WindowTrail(*model, std::move(place)) : nullptr;
        };
        hooks.conversations = m_services.conversations;
        m_release = new ReleasePopoutWindow(session, m_target, std::move(hooks));
        m_column->addWidget(m_release);
        m_body = Body::release;
        return;
    }
    connect(&m_board->loading(), &LifecycleLoading::published, this, [this] { evaluate(); });
    refreshAfterChanges(session, *this, [this] {
        if (isVisible())
            keepCurrent();
        evaluate();
    });
    evaluate();
}

WorkPopoutWindow::~WorkPopoutWindow()
{
    m_board->hidden();
}

EpicWindow *WorkPopoutWindow::epicWindow() const
{
    return m_epic;
}

StoryPopout *WorkPopoutWindow::storyPopout() const
{
    return m_story;
}

ReleasePopoutWindow *WorkPopoutWindow::releaseWindow() const
{
    return m_release;
}

bool WorkPopoutWindow::sameProject() const
{
    // Both sides in the standard form, so "/a/shop/" and "/a/./shop" are the
    // open "/a/shop"; letter case still counts, as on the file system.
    return m_session && m_session->project()
           && standardProjectPath(*m_session->project()) == standardProjectPath(m_target.project);
}

void WorkPopoutWindow::keepCurrent()
{
    // Without the project's tonight time: the window names no project folder.
    if (sameProject())
        m_board->shown(m_session->record(), std::nullopt);
    else
        m_board->hidden();
}

void WorkPopoutWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_body == Body::release)
        return;
    if (!m_sectionTaken && m_target.section) {
        m_sectionTaken = true;
        m_section = *m_target.section;
        if (m_epic)
            m_epic->setSection(m_section);
    }
    keepCurrent();
}

void WorkPopoutWindow::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_board->hidden();
}

void WorkPopoutWindow::evaluate()
{
    if (!m_session || m_body == Body::release)
        return;
    if (!sameProject())
        return showLine(Body::notOpen, QStringLiteral("Its project is not open."));
    if (!m_session->record())
        return showLine(Body::recordIssue, m_session->recordIssue()
                                               ? QString::fromStdString(*m_session->recordIssue())
                                               : recordNotOpenSentence());
    if (m_board->issue())
        return showLine(Body::boardIssue, QString::fromStdString(*m_board->issue()));
    if (!m_board->snapshot())
        return showLine(Body::loading, QString());
    // Redrawn once per new snapshot, not for every change of the session nor
    // for a reload that found the record as it was.
    const std::int64_t snapshots = m_board->loading().valueChanges();
    if (m_shownSnapshot == snapshots && (m_body == Body::epic || m_body == Body::story || m_body == Body::gone))
        return;
    m_shownSnapshot = snapshots;
    showCard();
}

void WorkPopoutWindow::showCard()
{
    const std::shared_ptr<const WorkSnapshot> snapshot = m_board->sharedSnapshot();
    const EpicEntry *epic = m_target.epic ? snapshot->epic(*m_target.epic) : nullptr;
    const StoryEntry *story = !epic && m_target.story ? snapshot->story(*m_target.story) : nullptr;
    if (epic && m_body == Body::epic && m_epic)
        return m_epic->setSnapshot(snapshot);
    if (story && m_body == Body::story && m_story)
        return m_story->setSnapshot(snapshot, *story);
    if (!epic && !story)
        return showLine(Body::gone, QStringLiteral("This is no longer in the record."));

    emptyLayout(*m_column);
    m_shownText.reset();
    const QPointer<WorkPopoutWindow> self(this);
    const auto close = [self] {
        if (self)
            self->closeWindow();
    };
    if (epic) {
        EpicWindow::Hooks hooks;
        hooks.popOut = [] {};
        hooks.close = close;
        hooks.sectionChanged = [self](const EpicSection &section) {
            if (self)
                self->m_section = section;
        };
        hooks.conversations = m_services.conversations;
        m_epic = new EpicWindow(*m_session, m_session->record(), snapshot, epic->id, m_section, true,
                                std::move(hooks));
        m_story = nullptr;
        m_body = Body::epic;
        m_column->addWidget(m_epic);
        return;
    }
    StoryPopout::Hooks hooks;
    hooks.popOut = [] {};
    hooks.close = close;
    hooks.conversations = m_services.conversations;
    hooks.defaults = m_services.defaults;
    m_story = new StoryPopout(*m_session, m_session->record(), snapshot, *story, true, std::move(hooks));
    m_epic = nullptr;
    m_body = Body::story;
    m_column->addWidget(m_story);
}

void WorkPopoutWindow::showLine(Body body, const QString &text)
{
    if (m_body == body && m_shownText == text.toStdString())
        return;
    m_body = body;
    m_shownText = text.toStdString();
    m_epic = nullptr;
    m_story = nullptr;
    showWorkWindowLine(*m_column, body == Body::loading, text);
}

void WorkPopoutWindow::closeWindow()
{
    window()->close();
}

void declareWorkPopoutScene(SceneRegistry &scenes, AppModel &root, WorkPopoutWindow::Services services)
{
    Scene declared;
    declared.id = QString::fromLatin1(WorkPopoutWindow::scene);
    declared.title = QStringLiteral("Quorl");
    declared.kind = SceneKind::windowGroup;
    declared.defaultSize = WorkPopoutWindow::defaultWindowSize;
    declared.minimumSize = WorkPopoutWindow::minimumWindowSize;
    declared.style = SceneStyle::hiddenTitleBar;
    declared.content = projectSceneContent<WorkPopoutTarget>(
        root, &WorkPopoutTarget::project,
        [services](AppModel &session, const WorkPopoutTarget &target, QWidget *parent) -> QWidget * {
            return new WorkPopoutWindow(session, target, services, parent);
        });
    scenes.declare(std::move(declared));
}

} // namespace quorl
