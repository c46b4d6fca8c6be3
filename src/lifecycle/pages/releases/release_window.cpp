#include "lifecycle/pages/releases/release_window.h"

#include "app/model/app_model.h"
#include "lifecycle/engine/engine_handle.h"
#include "lifecycle/pages/releases/release_action.h"
#include "lifecycle/pages/releases/release_panes.h"
#include "lifecycle/pages/releases/release_settings_pane.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/work/work_popout_head.h"
#include "record/project_store.h"
#include "record/releases/release_composition_operations.h"
#include "widgets/layout/layout_emptying.h"
#include "widgets/layout/layout_parts.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/lifecycle_style.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace quorl {

namespace {

// One store change of the release's composition, written as every write
// from the window is.
QCoro::Task<void> releaseWindowWrite(const EngineHandle &engine, std::function<void(StoreSession &)> change)
{
    return engine.run(&LifecycleEngine::changeReleases, std::move(change));
}

// The window's own ground, under the head, the sidebar and the pane.
class ReleaseWindowGround final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(rect(), LifecycleStyle::background.in(palette()));
    }
};

// The sidebar, set off from the pane by a rule along its trailing edge.
class ReleaseSidebar final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(width() - 1, 0, 1, height()), LifecycleStyle::border.in(palette()));
    }
};

} // namespace

ReleaseWindow::ReleaseWindow(AppModel &model, std::shared_ptr<ProjectStore> store, ReleasesSnapshot snapshot,
                             QUuid releaseID, ReleaseSection section, bool windowed, Hooks hooks, QWidget *parent)
    : QWidget(parent), m_model(&model), m_store(std::move(store)), m_snapshot(std::move(snapshot)),
      m_releaseID(releaseID), m_section(section), m_windowed(windowed), m_hooks(std::move(hooks))
{
    setObjectName(QStringLiteral("releaseWindow"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *ground = new ReleaseWindowGround;
    outer->addWidget(ground);
    m_column = new QVBoxLayout(ground);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    rebuild();
}

ReleaseWindow::~ReleaseWindow() = default;

const ReleasesSnapshot::Entry *ReleaseWindow::entry() const
{
    return m_snapshot.entry(m_releaseID);
}

void ReleaseWindow::setSnapshot(ReleasesSnapshot snapshot)
{
    m_snapshot = std::move(snapshot);
    rebuild();
}

void ReleaseWindow::setSection(ReleaseSection section)
{
    if (section == m_section)
        return;
    m_section = section;
    if (m_hooks.sectionChanged)
        m_hooks.sectionChanged(section);
    if (const ReleasesSnapshot::Entry *shown = entry()) {
        rebuildSidebar(*shown);
        rebuildDetail(*shown, true);
    }
}

void ReleaseWindow::rebuild()
{
    const ReleasesSnapshot::Entry *shown = entry();
    if (!shown) {
        // Deleted here or elsewhere, or the snapshot predates it.
        m_present = false;
        m_built = true;
        emptyLayout(*m_column);
        m_head = nullptr;
        m_sidebar = m_detailHolder = m_detail = nullptr;
        m_detailSection.reset();
        m_column->addWidget(new LifecycleRecordIssue(QStringLiteral("This release is no longer in the record.")));
        return;
    }
    if (!m_built || !m_present) {
        emptyLayout(*m_column);
        m_head = nullptr;
        m_detail = nullptr;
        m_detailSection.reset();
        auto *split = new QWidget;
        auto *row = new QHBoxLayout(split);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        m_sidebar = new ReleaseSidebar;
        m_sidebar->setObjectName(QStringLiteral("sidebar"));
        m_sidebar->setFixedWidth(int(sidebarWidth));
        m_sidebarColumn = new QVBoxLayout(m_sidebar);
        m_sidebarColumn->setContentsMargins(0, 0, 0, 0);
        m_sidebarColumn->setSpacing(0);
        row->addWidget(LifecycleParts::scrollingSidebar(m_sidebar, QStringLiteral("Release sidebar")));
        m_detailHolder = new QWidget;
        auto *detailColumn = new QVBoxLayout(m_detailHolder);
        detailColumn->setContentsMargins(0, 0, 0, 0);
        row->addWidget(m_detailHolder, 1);
        m_column->addWidget(split, 1);
    }
    m_present = true;
    m_built = true;
    // The head changes with the entry's branch and warnings. Drawn anew
    // with every snapshot, it keeps the keyboard at its place among its
    // controls: the control that had it goes with the old head, and the
    // focus would go to nothing.
    replaceKeepingFocus(m_head, [&] {
        delete m_head;
        WorkPopoutHead::Fields fields;
        fields.kicker = QStringLiteral("Release · ") + QString::fromStdString(shown->branch);
        fields.windowed = m_windowed;
        fields.palette = m_model ? m_model->projectPalette() : ProjectPalette();
        fields.warnings = shown->warnings;
        fields.popOut = m_hooks.popOut;
        fields.close = m_hooks.close;
        if (m_windowed && m_hooks.trail)
            fields.trail =
                m_hooks.trail(WindowPlace(WorkspaceSection::releases, "Releases", "Release " + shown->version));
        m_head = new WorkPopoutHead(std::move(fields));
        m_column->insertWidget(0, m_head);
        return m_head;
    });
    rebuildSidebar(*shown);
    rebuildDetail(*shown, false);
}

void ReleaseWindow::rebuildDetail(const ReleasesSnapshot::Entry &entry, bool sectionChanged)
{
    if (!m_detailHolder || !m_model)
        return;
    if (!sectionChanged && m_detail && m_detailSection == m_section) {
        // The pane keeps what it holds (an error, an unfinished change).
        if (auto *agent = qobject_cast<ReleaseAgentPane *>(m_detail)) {
            agent->setEntry(entry);
            return;
        }
        if (auto *settings = qobject_cast<ReleaseSettingsPane *>(m_detail)) {
            settings->setSnapshot(m_snapshot, entry);
            return;
        }
    }
    emptyLayoutLater(*m_detailHolder->layout());
    m_detailSection = m_section;
    switch (m_section) {
    case ReleaseSection::agent:
        m_detail = new ReleaseAgentPane(*m_model, entry,
                                        m_windowed ? EmbeddedPopOut::alone() : EmbeddedPopOut::preview(m_hooks.popOut),
                                        m_hooks.conversations);
        break;
    case ReleaseSection::settings:
        m_detail = new ReleaseSettingsPane(m_store, m_snapshot, entry);
        break;
    case ReleaseSection::performance:
        m_detail = new ReleasePerformancePane(entry, m_snapshot.now);
        break;
    }
    m_detailHolder->layout()->addWidget(m_detail);
}

void ReleaseWindow::act(Operation operation, std::function<void()> succeeded)
{
    if (!m_model)
        return;
    if (!releaseEngineOpen(*m_model)) {
        // Nothing runs: the error says so and `working` stays as it was.
        m_error = recordNotOpenSentence();
        if (const ReleasesSnapshot::Entry *shown = entry())
            rebuildSidebar(*shown);
        return;
    }
    const bool started = runReleaseAction(*m_model, *this, std::move(operation),
                                          [this, succeeded = std::move(succeeded)](std::optional<QString> failure) {
                                              m_error = failure;
                                              m_working = false;
                                              if (const ReleasesSnapshot::Entry *shown = entry())
                                                  rebuildSidebar(*shown);
                                              if (!failure && succeeded)
                                                  succeeded();
                                          });
    if (!started)
        return;
    m_working = true;
    if (const ReleasesSnapshot::Entry *shown = entry())
        rebuildSidebar(*shown);
}

void ReleaseWindow::mergeEarlier(const QUuid &epic, std::int64_t position)
{
    const QUuid release = m_releaseID;
    act([epic, release, position](EngineHandle engine) {
        return releaseWindowWrite(engine, [epic, release, position](StoreSession &session) {
            moveEpic(session, epic, release, position);
        });
    });
}

void ReleaseWindow::takeOut(const QUuid &epic)
{
    const QUuid release = m_releaseID;
    act([epic, release](EngineHandle engine) {
        return releaseWindowWrite(engine,
                                  [epic, release](StoreSession &session) { removeEpic(session, epic, release); });
    });
}

void ReleaseWindow::add(const QUuid &epic)
{
    const QUuid release = m_releaseID;
    act([epic, release](EngineHandle engine) {
        return releaseWindowWrite(engine,
                                  [epic, release](StoreSession &session) { addEpic(session, epic, release); });
    });
}

void ReleaseWindow::start()
{
    const QUuid release = m_releaseID;
    act([release](EngineHandle engine) { return engine.run(&LifecycleEngine::startRelease, release); });
}

void ReleaseWindow::remove()
{
    const QUuid release = m_releaseID;
    act(
        [release](EngineHandle engine) {
            return releaseWindowWrite(engine,
                                      [release](StoreSession &session) { deleteRelease(session, release); });
        },
        [close = m_hooks.close] {
            if (close)
                close();
        });
}

void ReleaseWindow::stop()
{
    const QUuid release = m_releaseID;
    act([release](EngineHandle engine) { return engine.run(&LifecycleEngine::stopRelease, release); });
}

} // namespace quorl
