#include "lifecycle/pages/releases/lifecycle_releases_page.h"

#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "conversations/views/transcript/after_change.h"
#include "core/text/search_fold.h"
#include "lifecycle/engine/releases/releases_board_model.h"
#include "lifecycle/models/work_popout_target.h"
#include "lifecycle/pages/releases/deployment_popout.h"
#include "lifecycle/pages/releases/new_release_dialog.h"
#include "lifecycle/pages/releases/release_window.h"
#include "lifecycle/views/cards/release_cards.h"
#include "lifecycle/views/lifecycle_blocks.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/project_manager_command.h"
#include "lifecycle/views/releases_board.h"
#include "lifecycle/views/work/work_peek.h"
#include "platform/views/scene_registry.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/style/lifecycle_style.h"
#include "workspace_kit/page_bar.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorl {

const char *const LifecycleReleasesPage::workScene = "lifecycle-work";

LifecycleReleasesPage::LifecycleReleasesPage(AppModel &model, Services services, QWidget *parent)
    : QWidget(parent), m_model(&model), m_services(services),
      m_board(std::make_unique<ReleasesBoardModel>(model.services().clock, model.services().hub))
{
    setObjectName(QStringLiteral("releasesPage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *toolbar = new LifecycleToolbar;
    m_toolbarRow = &toolbar->row();
    QWidget *creating = PageBar::newButton(QStringLiteral("New release"), [this] { requestRelease(std::nullopt); });
    creating->setObjectName(QStringLiteral("newRelease"));
    m_toolbarRow->addWidget(creating);
    m_toolbarRow->addWidget(PageBar::search(
        QStringLiteral("Search"), {[this] { return m_query; }, [this](QString text) { setQuery(std::move(text)); }},
        searchWidth));
    m_toolbarRow->addStretch(1);
    m_liveNoteIndex = m_toolbarRow->count();
    m_toolbarRow->addWidget(new ProjectManagerCommand(
        QStringLiteral("Review"),
        QStringLiteral("Review Releases: are the deployments set, and is anything in a release's way?"), false));
    column->addWidget(toolbar);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("content"));
    m_content = new QVBoxLayout(content);
    m_content->setContentsMargins(0, 0, 0, 0);
    column->addWidget(content, 1);
    m_releasePeek = new WorkPeek(
        this, true,
        [this] {
            m_open.reset();
            decidePeek();
        },
        m_services.motion);
    m_deploymentPeek = new WorkPeek(
        this, false,
        [this] {
            m_deployment.reset();
            decidePeek();
        },
        m_services.motion);
    connect(&m_board->loading(), &LifecycleLoading::published, this, [this] { published(); });
    refreshAfterChanges(model, *this, [this] {
        if (isVisible())
            keepCurrent();
        decidePeek();
    });
}

LifecycleReleasesPage::~LifecycleReleasesPage()
{
    m_board->hidden();
}

bool LifecycleReleasesPage::matches(const std::string &text) const
{
    return foldedContains(text, m_query);
}

void LifecycleReleasesPage::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    rebuildContent();
}

void LifecycleReleasesPage::keepCurrent()
{
    // Shown again over the record it keeps current, the board goes on as it was.
    if (m_model)
        m_board->shown(m_model->record(), m_model->project());
}

void LifecycleReleasesPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    keepCurrent();
}

void LifecycleReleasesPage::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_board->hidden();
}

void LifecycleReleasesPage::published()
{
    // A load publishes its snapshot and then its cleared issue, and every
    // reload that finds the record as it was publishes again: building the
    // board is most of a switch to this page, so it is built again, and the
    // peeks drawn again, only for something new.
    if (!m_drawn.news(m_board->loading()))
        return;
    rebuildLiveNote();
    rebuildContent();
    decidePeek();
}

void LifecycleReleasesPage::rebuildLiveNote()
{
    delete m_liveNote;
    m_liveNote = nullptr;
    const std::optional<ReleasesSnapshot> &snapshot = m_board->snapshot();
    if (!snapshot)
        return;
    m_liveNote = new LiveNote(*snapshot, [this](const QUuid &id) { showDeployment(id); });
    m_toolbarRow->insertWidget(m_liveNoteIndex, m_liveNote);
}

void LifecycleReleasesPage::rebuildContent()
{
    // The board is made anew for each snapshot: the focus on a card of the
    // old one would go with it, handed on to whatever follows the board,
    // and is put on the same card of the new one instead.
    const std::optional<ReleasesBoard::Focus> focus = m_shownBoard ? m_shownBoard->focus() : std::nullopt;
    m_shownBoard = nullptr;
    emptyLayoutLater(*m_content);
    if (const std::optional<std::string> &issue = m_board->issue()) {
        m_content->addWidget(new LifecycleRecordIssue(QString::fromStdString(*issue)));
        return;
    }
    const std::optional<ReleasesSnapshot> &snapshot = m_board->snapshot();
    if (!snapshot) {
        // Only the bar shows until the first load lands.
        m_content->addStretch(1);
        return;
    }
    m_shownBoard = new ReleasesBoard(
        *snapshot, [this](const std::string &text) { return matches(text); },
        [this](const ReleasesSnapshot::Entry &entry) { openEntry(entry.id, entry.started); },
        [this](const QUuid &epic) { requestRelease(epic); });
    m_content->addWidget(m_shownBoard);
    if (focus)
        m_shownBoard->takeFocus(*focus);
}

void LifecycleReleasesPage::openEntry(const QUuid &release, bool started)
{
    m_section = started ? ReleaseSection::agent : ReleaseSection::settings;
    m_open = release;
    decidePeek();
}

void LifecycleReleasesPage::showDeployment(const std::optional<QUuid> &deployment)
{
    m_deployment = deployment;
    decidePeek();
}

void LifecycleReleasesPage::closeRelease()
{
    m_open.reset();
    decidePeek();
}

void LifecycleReleasesPage::decidePeek()
{
    if (!m_model)
        return;
    const std::optional<ReleasesSnapshot> &snapshot = m_board->snapshot();
    const bool ready = m_model->record() && snapshot;
    if (m_open && ready) {
        if (m_releaseWindow && m_windowFor == m_open) {
            // Redrawn only for a new snapshot, not for every change of the
            // session.
            if (m_windowGeneration != m_board->loading().valueChanges())
                m_releaseWindow->setSnapshot(*snapshot);
        } else {
            ReleaseWindow::Hooks hooks;
            if (canPopOut())
                hooks.popOut = [this, id = *m_open] { popOut(id); };
            hooks.close = [this] { closeRelease(); };
            hooks.sectionChanged = [this](ReleaseSection section) { m_section = section; };
            hooks.conversations = m_services.conversations;
            m_releaseWindow = new ReleaseWindow(*m_model, m_model->record(), *snapshot, *m_open, m_section, false,
                                                std::move(hooks));
            m_windowFor = m_open;
            m_releasePeek->setCard(m_releaseWindow);
        }
        m_windowGeneration = m_board->loading().valueChanges();
        // The release peek wins; the deployment shows once it closes.
        m_deploymentPeek->setCard(nullptr);
        m_deploymentPopout = nullptr;
        m_popoutFor.reset();
        return;
    }
    if (m_releasePeek->card()) {
        m_releasePeek->setCard(nullptr);
    }
    m_releaseWindow = nullptr;
    m_windowFor.reset();
    if (m_deployment && ready) {
        if (m_deploymentPopout && m_popoutFor == m_deployment) {
            if (m_popoutGeneration != m_board->loading().valueChanges())
                m_deploymentPopout->setSnapshot(*snapshot);
        } else {
            m_deploymentPopout = new DeploymentPopout(m_model->record(), *snapshot, *m_deployment, [this] {
                m_deployment.reset();
                decidePeek();
            });
            m_popoutFor = m_deployment;
            m_deploymentPeek->setCard(m_deploymentPopout);
        }
        m_popoutGeneration = m_board->loading().valueChanges();
        return;
    }
    if (m_deploymentPeek->card())
        m_deploymentPeek->setCard(nullptr);
    m_deploymentPopout = nullptr;
    m_popoutFor.reset();
}

void LifecycleReleasesPage::requestRelease(std::optional<QUuid> epic)
{
    if (!m_model)
        return;
    if (m_dialog) {
        // A new request presents the sheet afresh.
        m_dialog->hide();
        m_dialog->deleteLater();
    }
    m_dialog = new NewReleaseDialog(*m_model, m_board->snapshot(), epic,
                                    [this](std::optional<QUuid> release) { dialogFinished(release); }, this);
    m_dialog->open();
}

void LifecycleReleasesPage::dialogFinished(std::optional<QUuid> release)
{
    if (m_dialog)
        m_dialog->deleteLater();
    m_dialog = nullptr;
    if (!release)
        return;
    m_section = ReleaseSection::settings;
    m_open = release;
    decidePeek();
}

bool LifecycleReleasesPage::canPopOut() const
{
    return m_services.scenes && m_services.scenes->scene(QString::fromLatin1(workScene));
}

void LifecycleReleasesPage::popOut(const QUuid &release)
{
    if (!canPopOut() || !m_model)
        return;
    WorkPopoutTarget target;
    target.project = m_model->project() ? m_model->project()->string() : std::string();
    target.release = release;
    m_services.scenes->open(QString::fromLatin1(workScene), windowValue(target));
    m_open.reset();
    decidePeek();
}

ReleaseWindow *LifecycleReleasesPage::releaseWindow() const
{
    return m_releaseWindow;
}

DeploymentPopout *LifecycleReleasesPage::deploymentPopout() const
{
    return m_deploymentPopout;
}

NewReleaseDialog *LifecycleReleasesPage::dialog() const
{
    return m_dialog;
}

void LifecycleReleasesPage::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), LifecycleStyle::background.in(palette()));
}

} // namespace quorl
