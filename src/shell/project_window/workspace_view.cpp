#include "shell/project_window/workspace_view.h"

#include "app/agents/agent_client.h"
#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_shared.h"
#include "app/project_manager.h"
#include "app/workspace_catalog.h"
#include "conversations/views/conversation_view_services.h"
#include "conversations/views/transcript/after_change.h"
#include "conversations/windows/conversations_section.h"
#include "core/files/project_file.h"
#include "core/text/qt_text.h"
#include "lifecycle/engine/snapshot/lifecycle_overview_model.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/shown_reload.h"
#include "lifecycle/windows/lifecycle_peek_host.h"
#include "lifecycle/windows/project_manager/project_manager_dock.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/system_colours.h"
#include "platform/views/project_manager_action.h"
#include "platform/watching/file_watching.h"
#include "registry/registry_library.h"
#include "shell/project_window/page_first_stop.h"
#include "shell/project_window/workspace_header.h"
#include "shell/project_window/workspace_status_bar.h"
#include "shell/project_window/workspace_terminal_area.h"
#include "widgets/buttons/disclosure_toggle.h"
#include "widgets/peeks/lifecycle_peek_dim.h"
#include "widgets/peeks/lifecycle_peek_dimming.h"
#include "widgets/style/focus_ring.h"
#include "widgets/style/reading_tab_order.h"
#include "widgets/style/region_keys.h"
#include "widgets/text/themed_label.h"
#include "window_kit/unavailable_content.h"
#include "workspace_kit/workspace_catalog_page.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace quorl {

namespace {

constexpr const char *notConnected = "Not connected";

class Fill final : public QWidget {
public:
    Fill(ThemeColour colour, QWidget *parent) : QWidget(parent), m_colour(colour) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), m_colour.in(palette()));
    }

private:
    ThemeColour m_colour;
};

WorkspaceStatusBar::ProjectActions projectActions(AppModel &model)
{
    QPointer<AppModel> session(&model);
    return {[session] {
                if (session)
                    session->revealProject();
            },
            [session] {
                if (session)
                    session->openProjectInEditor();
            }};
}

QWidget *banner(const char *text, const QString &name, QWidget *parent)
{
    auto *strip = new Fill(QuorlTheme::card, parent);
    strip->setObjectName(name);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(18, 6, 18, 6);
    auto *label = new ThemedLabel(QString::fromUtf8(text), SystemColours::secondary, QuorlTheme::font(12), strip);
    label->setObjectName(name + QStringLiteral("Text"));
    row->addWidget(label);
    row->addStretch(1);
    return strip;
}

QWidget *divider(QWidget *parent)
{
    auto *line = new Fill(QuorlTheme::border, parent);
    line->setObjectName(QStringLiteral("frameDivider"));
    line->setFixedHeight(1);
    return line;
}

} // namespace

WorkspaceView::WorkspaceView(AppModel &model, const ConversationViewServices &services, SceneRegistry &scenes,
                             const ConversationGitReads &git, QTimeZone zone, QWidget *parent)
    : QWidget(parent), m_model(&model), m_services(services), m_scenes(scenes), m_zone(std::move(zone)),
      m_catalog(new WorkspaceCatalogModel(
          git,
          [this] {
              m_countedCopies = m_registry ? m_registry->remote() : std::map<std::string, RegistryPattern>();
              return m_countedCopies;
          },
          this)),
      m_lifecycle(new LifecycleOverviewModel(model.services().clock, model.sharedLog())),
      m_peekDim(new LifecyclePeekDim(this)), m_header(new WorkspaceHeader(model, this)),
      m_galleryBanner(banner(galleryBanner, QStringLiteral("galleryBanner"), this)),
      m_trialBanner(banner(trialBanner, QStringLiteral("trialBanner"), this)), m_issueLine(new QWidget(this)),
      m_issueText(new ThemedLabel(QString(), SystemColours::redText, QuorlTheme::font(16), m_issueLine)),
      m_unreadable(new QWidget(this)),
      m_unreadableTitle(new ThemedLabel(QString(), SystemColours::orange, QuorlTheme::font(13))),
      m_unreadableList(new ThemedLabel(QString(), SystemColours::orange, QuorlTheme::font(12), m_unreadable)),
      m_main(new QVBoxLayout), m_terminal(new WorkspaceTerminalArea(model, this)),
      m_statusBar(new WorkspaceStatusBar(model, &scenes, projectActions(model), {}, this))
{
    m_lifecycle->setParent(this);
    setObjectName(QStringLiteral("workspaceView"));
    setMinimumSize(minimumViewSize);
    setFont(QuorlTheme::font(16));
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, QuorlTheme::ink.in(colours));
    setPalette(colours);

    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(m_header);
    stack->addWidget(m_galleryBanner);
    stack->addWidget(m_trialBanner);
    stack->addWidget(divider(this));

    m_issueLine->setObjectName(QStringLiteral("issueLine"));
    auto *issue = new QHBoxLayout(m_issueLine);
    issue->setContentsMargins(10, 10, 10, 10);
    m_issueText->setObjectName(QStringLiteral("issueText"));
    m_issueText->setWordWrap(true);
    m_issueText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    issue->addWidget(m_issueText, 1);
    auto *dismiss = new QPushButton(QStringLiteral("Dismiss"), m_issueLine);
    dismiss->setObjectName(QStringLiteral("dismissIssue"));
    dismiss->setFont(QuorlTheme::font(14));
    issue->addWidget(dismiss, 0, Qt::AlignTop);
    connect(dismiss, &QPushButton::clicked, this, [this] {
        if (!m_model)
            return;
        m_model->setIssue(std::nullopt);
        m_model->shared().setStartUpProblems({});
    });

    m_unreadable->setObjectName(QStringLiteral("unreadableFiles"));
    auto *notice = new QVBoxLayout(m_unreadable);
    notice->setContentsMargins(10, 10, 10, 10);
    notice->setSpacing(4);
    m_unreadableTitle->setObjectName(QStringLiteral("unreadableTitle"));
    m_unreadableList->setObjectName(QStringLiteral("unreadableList"));
    m_unreadableList->setWordWrap(true);
    m_unreadableList->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_unreadableList->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_unreadableList->hide();
    auto *disclosure = new DisclosureToggle(m_unreadableTitle, SystemColours::orange, m_unreadableList, m_unreadable);
    disclosure->setObjectName(QStringLiteral("unreadableDisclosure"));
    notice->addWidget(disclosure);
    notice->addWidget(m_unreadableList);

    m_main->setContentsMargins(0, 0, 0, 0);
    m_main->setSpacing(0);
    m_main->addWidget(m_issueLine);
    m_main->addWidget(m_unreadable);
    stack->addLayout(m_main, 1);
    stack->addWidget(m_terminal);
    stack->addWidget(m_statusBar);

    // Children of the two strips, so each veil follows its strip's frame.
    m_headerDimming = new LifecyclePeekDimming(m_peekDim, m_header);
    m_headerDimming->setObjectName(QStringLiteral("headerDimming"));
    m_statusDimming = new LifecyclePeekDimming(m_peekDim, m_statusBar);
    m_statusDimming->setObjectName(QStringLiteral("statusDimming"));
    m_header->installEventFilter(this);
    m_statusBar->installEventFilter(this);

    refreshAfterChanges(*m_catalog, *this, [this] { refreshFrame(); });
    refreshAfterChanges(model, *this, [this] { followModel(); });
    connect(m_lifecycle, &LifecycleLoading::published, this, &WorkspaceView::overviewChanged);
    // Coming back to the application may find the project's files and its
    // record changed.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && m_shownOnce)
            reloadBoth();
    });
    QPointer<AppModel> session(&model);
    m_overviewReload = new ShownReload(
        *this, model, [session] { return session ? session->record() : nullptr; }, model.services().clock,
        model.services().hub, [this] { return overviewLoad(); });
    installProjectManagerAction();
    // Over everything, the status bar included: its launcher stays below
    // the card's lower edge.
    m_dock = new ProjectManagerDock(model, model.projectManager(), services, &scenes, this);
    new RegionKeys(*this, [this] {
        return std::vector<QWidget *>{m_header, m_page, m_terminal, m_dock, m_statusBar};
    });
    // The decision peek rises over everything, the dock included, for the
    // input the overview names.
    SceneRegistry *registry = &scenes;
    Clock &clock = services.clock;
    ShowOpener &shows = services.shows;
    BrowserCatalog &browsers = services.browsers;
    m_decisionPeek = new LifecyclePeekHost(
        model, *m_lifecycle, this,
        [&clock, &shows, &browsers, registry] { return DecisionServices{clock, shows, browsers, registry, {}}; },
        &services.motion);
    m_section = model.section();
    refreshFrame();
    overviewChanged();
    showPage();
}

LifecyclePeekHost *WorkspaceView::decisionPeek() const
{
    return m_decisionPeek;
}

void WorkspaceView::installProjectManagerAction()
{
    // The session is held weakly: a closed window's buttons do nothing.
    QPointer<AppModel> session = m_model;
    ProjectManagerAction action;
    action.run = [session](const std::optional<std::string> &request) {
        if (session && session->askProjectManager(request))
            session->projectManager().setOpen(true);
    };
    action.stage = [session](const std::optional<SetupPart> &part) {
        if (session && session->askProjectManager(part))
            session->projectManager().setOpen(true);
    };
    setProjectManagerAction(this, std::move(action));
}

void WorkspaceView::setSectionPages(WorkspacePageMaker pages)
{
    m_sectionPages = std::move(pages);
    // The page shown now may be one the maker draws instead.
    if (m_page) {
        m_main->removeWidget(m_page);
        delete std::exchange(m_page, nullptr);
    }
    showPage();
}

WorkspaceView::~WorkspaceView() = default;

void WorkspaceView::setRegistryLibrary(RegistryLibrary *library)
{
    if (m_registry)
        disconnect(m_registry, nullptr, this, nullptr);
    m_registry = library;
    m_statusBar->setRegistryAccount(library ? &library->account() : nullptr);
    if (!library)
        return;
    // The library announces its sign-in and every fetch under way too; only
    // a change of its copies changes the counts.
    connect(library, &RegistryLibrary::changed, this, [this] {
        if (m_shownOnce && m_registry && m_registry->remote() != m_countedCopies)
            reloadCatalog();
    });
    if (m_shownOnce)
        reloadCatalog();
}

bool WorkspaceView::bannerShown(const std::map<std::string, JSONValue> &settings, std::string_view key)
{
    const auto found = settings.find(std::string(key));
    return found != settings.end() && found->second.kind() == JSONValue::Kind::boolean && found->second.boolean();
}

std::string WorkspaceView::unreadableTitle(std::size_t count)
{
    return std::to_string(count) + (count == 1 ? " project file could not be read" : " project files could not be read");
}

bool WorkspaceView::recordGated(WorkspaceSection section)
{
    switch (section) {
    case WorkspaceSection::planning:
    case WorkspaceSection::stories:
    case WorkspaceSection::epics:
    case WorkspaceSection::releases:
    case WorkspaceSection::tests:
    case WorkspaceSection::surfaces:
        return true;
    default:
        return false;
    }
}

std::optional<std::string> WorkspaceView::gateIssue(WorkspaceSection section) const
{
    // Without a record and without a reason the page copes by itself.
    if (!recordGated(section) || m_model->record())
        return std::nullopt;
    return m_model->recordIssue();
}

ConversationsSection *WorkspaceView::conversations() const
{
    return qobject_cast<ConversationsSection *>(m_page);
}

std::string WorkspaceView::catalogKey() const
{
    if (!m_model)
        return {};
    const auto &project = m_model->project();
    return (project ? project->string() : std::string()) + std::to_string(m_model->workspaceRevision());
}

void WorkspaceView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    reloadCatalog();
}

void WorkspaceView::reloadCatalog()
{
    if (!m_model)
        return;
    startDetached(catalogLoad(), m_model->sharedLog());
}

QCoro::Task<void> WorkspaceView::catalogLoad()
{
    ++m_catalogLoads;
    m_loadedKey = catalogKey();
    watchFolder();
    // The catalog keeps only its newest load's result, so a load that an
    // older key started cannot overwrite a newer one.
    return m_catalog->load(m_model ? m_model->project() : std::optional<std::filesystem::path>());
}

void WorkspaceView::watchFolder()
{
    const std::optional<std::filesystem::path> project = m_model ? m_model->project() : std::nullopt;
    if (project == m_watchedFolder)
        return;
    m_watchedFolder = project;
    // The folder read only when the catalogue is read would be said gone
    // (or back) only at the next page switch; its entry in its parent tells
    // at once, and the catalogue read then says which.
    m_folderWatch = project ? m_model->services().fileWatching.watch(*project, FileWatching::Target::entry,
                                                                     [this](const FileEvents &) { reloadCatalog(); })
                            : nullptr;
}

QCoro::Task<void> WorkspaceView::overviewLoad()
{
    ++m_overviewLoads;
    // Likewise only the newest overview load publishes.
    return m_lifecycle->load(m_model ? m_model->record() : nullptr);
}

void WorkspaceView::reloadBoth()
{
    if (!m_model)
        return;
    startDetached(catalogThenOverview(this), m_model->sharedLog());
}

QCoro::Task<void> WorkspaceView::catalogThenOverview(QPointer<WorkspaceView> view)
{
    if (!view || !view->m_model)
        co_return;
    auto catalog = view->catalogLoad();
    co_await std::move(catalog);
    if (!view)
        co_return;
    auto overview = view->overviewLoad();
    co_await std::move(overview);
}

void WorkspaceView::overviewChanged()
{
    const LifecycleOverview &overview = m_lifecycle->overview();
    m_header->setTabs(overview.tabs);
    m_statusBar->setEnvironments(overview.environments, overview.environmentDiskKB);
}

void WorkspaceView::followModel()
{
    if (!m_model)
        return;
    if (m_shownOnce && catalogKey() != m_loadedKey)
        reloadCatalog();
    const WorkspaceSection section = m_model->section();
    if (section != m_section) {
        m_section = section;
        sectionChanged(section);
    }
    refreshFrame();
    m_terminal->refresh();
    showPage();
}

void WorkspaceView::sectionChanged(WorkspaceSection section)
{
    if (section != WorkspaceSection::conversations) {
        reloadBoth();
        return;
    }
    const std::shared_ptr<ConversationRuntime> runtime = m_model->selected();
    if (!runtime || runtime->connection() != notConnected)
        return;
    auto refresh = [](QPointer<AppModel> model, std::shared_ptr<ConversationRuntime> runtime) -> QCoro::Task<void> {
        if (!model)
            co_return;
        co_await model->services().agentClient.refresh(*model, *runtime, false);
    };
    startDetached(refresh(m_model, runtime), m_model->sharedLog());
}

void WorkspaceView::refreshFrame()
{
    if (!m_model)
        return;
    const WorkspaceSnapshot &snapshot = m_catalog->snapshot();
    m_galleryBanner->setVisible(bannerShown(snapshot.settings, galleryKey));
    m_trialBanner->setVisible(bannerShown(snapshot.settings, trialKey));

    // The start-up's problems are the root's, shared by every window; the
    // session's own issue comes first, as the newest.
    QStringList issues;
    if (snapshot.folderGone && m_model->project())
        issues << QString::fromStdString(projectFolderGone(*m_model->project()));
    if (const auto &issue = m_model->issue())
        issues << QString::fromStdString(*issue);
    for (const std::string &problem : m_model->shared().startUpProblems())
        issues << QString::fromStdString(problem);
    m_issueLine->setVisible(!issues.isEmpty());
    m_issueText->setText(issues.join(QLatin1Char('\n')));

    m_unreadable->setVisible(!snapshot.issues.empty());
    m_unreadableTitle->setText(QString::fromStdString(unreadableTitle(snapshot.issues.size())));
    QStringList lines;
    for (const std::string &line : snapshot.issues)
        lines << QString::fromStdString(line);
    m_unreadableList->setText(lines.join(QLatin1Char('\n')));

    if (auto *page = dynamic_cast<WorkspaceCatalogPage *>(m_page))
        page->showCatalog(snapshot);
    m_header->setCatalog(snapshot);
    const ProjectPalette palette = m_model->projectPalette();
    m_header->setColours(palette.background, palette.foreground);
    m_statusBar->setColours(palette.background, palette.foreground);
    // The focus shows in the project's own colour; a project without one
    // keeps the theme's.
    FocusRing::setWindowColour(*window(), palette == ProjectPalette() ? QColor() : palette.background);
}

void WorkspaceView::showPage()
{
    if (!m_model)
        return;
    const WorkspaceSection section = m_model->section();
    const bool withProject = m_model->project().has_value();
    std::optional<std::string> issue = gateIssue(section);
    const bool library = section == WorkspaceSection::patterns || section == WorkspaceSection::principles;
    const int revision = library ? m_model->workspaceRevision() : 0;
    if (m_page && m_pageSection == section && m_pageWithProject == withProject && m_pageIssue == issue &&
        m_pageRevision == revision)
        return;
    const bool newSection = m_pageSection != section;
    m_pageRevision = revision;
    m_pageSection = section;
    m_pageWithProject = withProject;
    m_pageIssue = std::move(issue);
    const bool keyboardFollows = m_page && keyboardLeftFor(section, newSection);
    if (m_entry)
        std::exchange(m_entry, nullptr)->removeEventFilter(this);
    if (m_page) {
        m_main->removeWidget(m_page);
        delete m_page;
    }
    m_page = makePage(section);
    if (auto *page = dynamic_cast<WorkspaceCatalogPage *>(m_page))
        page->showCatalog(m_catalog->snapshot());
    m_main->addWidget(m_page, 1);
    if (m_dock)
        m_dock->bringForward();
    if (keyboardFollows)
        enterPage(section);
}

bool WorkspaceView::keyboardLeftFor(WorkspaceSection section, bool newSection) const
{
    const QWidget *focused = window()->focusWidget();
    // The page that goes takes its control with it.
    if (focused && (focused == m_page || m_page->isAncestorOf(focused)))
        return true;
    if (!newSection)
        return false;
    // A section's shortcut pressed with the focus on nothing, on the header
    // or on the status bar: the keyboard is on its way to the page. A tab or
    // icon chosen in the header keeps the focus, as a tab strip does; the
    // terminal, the dock and the peeks hold work of their own and keep it.
    if (!focused)
        return true;
    if (m_header->isAncestorOf(focused))
        return focused != m_header->names(section);
    return m_statusBar->isAncestorOf(focused);
}

void WorkspaceView::enterPage(WorkspaceSection section)
{
    // Shown at once, not when the layout comes to it: a control of a page
    // not shown yet cannot take the focus.
    m_page->show();
    // A page that gives the focus to a control of its own on coming on
    // screen (a conversation's composer) knows best where to begin.
    if (const QWidget *focused = window()->focusWidget(); focused && m_page->isAncestorOf(focused))
        return;
    focusFirstStop(section);
}

void WorkspaceView::focusFirstStop(WorkspaceSection section)
{
    // The page just joined the window, whose Tab order is otherwise put in
    // reading order only once the code that builds it has run.
    ReadingTabOrder::order(*window());
    if (QWidget *stop = pageFirstStop(*m_page)) {
        stop->setFocus(Qt::TabFocusReason);
        // A page that makes its bar again once its record has loaded takes
        // the control from under the keyboard, which the widget kit then
        // hands to whatever comes next, the status bar as often as not.
        if (m_entry)
            m_entry->removeEventFilter(this);
        m_entry = stop;
        stop->installEventFilter(this);
        return;
    }
    // A page with nothing to stop at yet leaves the focus on what names it
    // in the header rather than on nothing, from where Tab would start again
    // at the window's first control and Shift+Tab at its last.
    if (QWidget *names = m_header->names(section))
        names->setFocus(Qt::TabFocusReason);
}

void WorkspaceView::entryLeft()
{
    QWidget *left = std::exchange(m_entry, nullptr);
    left->removeEventFilter(this);
    // Moved on by the person, it stays where they put it; hidden, its page
    // is making its controls again, which are shown on the next turn.
    if (left->isVisible())
        return;
    QTimer::singleShot(0, m_page, [this] {
        if (m_pageSection)
            focusFirstStop(*m_pageSection);
    });
}

QWidget *WorkspaceView::makePage(WorkspaceSection section)
{
    const bool withProject = m_model->project().has_value();
    if (m_pageIssue) {
        // Also where the section's page has not landed: the reason the
        // record is missing tells more than the placeholder.
        auto *line = new LifecycleRecordIssue(qtext(*m_pageIssue), this);
        line->setObjectName(QStringLiteral("recordIssue"));
        return line;
    }
    const WorkspacePageInputs inputs{*m_lifecycle, m_catalog->snapshot()};
    if (m_sectionPages)
        if (QWidget *page = m_sectionPages(*m_model, section, inputs, this))
            return page;
    switch (section) {
    case WorkspaceSection::conversations:
        return new ConversationsSection(*m_model, m_services, m_scenes, m_zone, this);
    case WorkspaceSection::patterns:
    case WorkspaceSection::principles:
    case WorkspaceSection::git:
        if (!withProject)
            return openProjectPrompt();
        break;
    default:
        break;
    }
    auto *missing = new UnavailableContent(qtext(title(section)), qtext(symbol(section)),
                                           QString::fromLatin1(pageMissing), this);
    missing->setObjectName(QStringLiteral("pageMissing"));
    return missing;
}

QWidget *WorkspaceView::openProjectPrompt()
{
    auto *prompt = new UnavailableContent(QStringLiteral("Open a project"), QStringLiteral("folder"),
                                          QStringLiteral("Choose the project folder you want to work with."), this);
    prompt->setObjectName(QStringLiteral("openProjectPrompt"));
    QPointer<AppModel> model = m_model;
    prompt->addAction(QStringLiteral("Open Project…"), [model] {
        if (model)
            model->chooseProject();
    })->setObjectName(QStringLiteral("openProject"));
    return prompt;
}

bool WorkspaceView::eventFilter(QObject *watched, QEvent *event)
{
    if (m_entry && watched == m_entry && event->type() == QEvent::FocusOut)
        entryLeft();
    if ((watched == m_header || watched == m_statusBar) && event->type() == QEvent::Resize)
        placeDimmings();
    return QWidget::eventFilter(watched, event);
}

void WorkspaceView::placeDimmings()
{
    m_headerDimming->setGeometry(m_header->rect());
    m_headerDimming->raise();
    m_statusDimming->setGeometry(m_statusBar->rect());
    m_statusDimming->raise();
}

void WorkspaceView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QuorlTheme::canvas.in(palette()));
}

} // namespace quorl
