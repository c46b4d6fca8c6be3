#include "shell/project_settings/workspace_project_settings.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/project_window_target.h"
#include "core/processes/background_work.h"
#include "lifecycle/pages/project_manager_host.h"
#include "lifecycle/views/lifecycle_record_issue.h"
#include "lifecycle/views/project_manager_command.h"
#include "platform/theme/quorl_theme.h"
#include "platform/views/scene_registry.h"
#include "project/project_readme.h"
#include "project/project_profile.h"
#include "project/project_readme_facts.h"
#include "project/project_sheet_model.h"
#include "shell/project_settings/project_identity_settings.h"
#include "shell/project_settings/project_queue_groups.h"
#include "shell/project_settings/project_scopes_block.h"
#include "widgets/style/assistive_roles.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/opening_focus.h"
#include "widgets/style/tab_order.h"
#include "window_kit/project_scoped.h"
#include "window_kit/project_window_scene.h"
#include "window_kit/window_head.h"
#include "workspace/workspace_worktrees.h"
#include "workspace_kit/settings_layout.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QShowEvent>
#include <QVBoxLayout>

namespace quorl {

namespace fs = std::filesystem;

namespace {

const QString projectSettingsSceneId = QStringLiteral("project-settings");

QString settingsPageText(const std::string &text)
{
    return QString::fromStdString(text);
}

QLabel *settingsPageErrorLine(const QString &name)
{
    auto *line = new QLabel;
    line->setObjectName(name);
    line->setFont(QuorlTheme::font(12));
    line->setWordWrap(true);
    line->setTextInteractionFlags(Qt::TextSelectableByMouse);
    line->hide();
    return line;
}

QCoro::Task<void> settingsPageReadme(QPointer<WorkspaceProjectSettings> page, fs::path project, int reading,
                                     std::shared_ptr<int> newest)
{
    std::optional<std::string> summary;
    std::optional<std::string> failure;
    try {
        auto readmeTask = ProjectReadme::read(project);
        const std::optional<std::string> text = co_await std::move(readmeTask);
        summary = ProjectReadmeFacts::readmeSummary(text);
    } catch (const std::exception &error) {
        failure = error.what();
    }
    auto foundation = std::make_shared<std::string>();
    auto claude = runInBackground([project, foundation] { *foundation = ProjectReadmeFacts::claudeLine(project); });
    co_await std::move(claude);
    if (page && *newest == reading)
        page->setReadmeFacts(std::move(summary), *foundation, std::move(failure));
}

QCoro::Task<void> settingsPageBranch(QPointer<WorkspaceProjectSettings> page, fs::path project, int reading,
                                     std::shared_ptr<int> newest)
{
    std::optional<std::string> branch;
    try {
        auto listing = WorkspaceWorktrees::shared().listWorktrees(project);
        const std::vector<WorkspaceWorktrees::Worktree> worktrees = co_await std::move(listing);
        if (const auto checkout = WorkspaceWorktrees::projectCheckout(worktrees); checkout != worktrees.end())
            branch = checkout->branch;
    } catch (const std::exception &) {
        // Not a repository, a detached checkout or git failing: no branch.
    }
    if (page && *newest == reading)
        page->setBranch(std::move(branch));
}

// What one read of the settings file gave the page: the queue settings or
// why they could not be read, and, when asked for, the identity's profile.
struct SettingsPageRead {
    std::optional<ProjectQueueSettings> settings;
    std::optional<std::string> failure;
    std::optional<ProjectSheetModel::Read> identity;
};

QCoro::Task<void> settingsPageQueue(QPointer<WorkspaceProjectSettings> page, fs::path project, bool identity,
                                    int reading, std::shared_ptr<int> newest)
{
    auto read = std::make_shared<SettingsPageRead>();
    auto loading = runInBackground([project, identity, read] {
        try {
            read->settings = ProjectQueueSettings::load(project);
        } catch (const std::exception &error) {
            read->failure = error.what();
        }
        if (identity)
            read->identity = ProjectSheetModel::read(project);
    });
    co_await std::move(loading);
    if (!page || *newest != reading)
        co_return;
    if (read->identity)
        page->setIdentity(project, std::move(*read->identity));
    page->setQueueSettings(std::move(read->settings), std::move(read->failure));
}

QCoro::Task<void> settingsPageQueueSave(QPointer<WorkspaceProjectSettings> page, fs::path project,
                                        ProjectQueueSettings draft, ProjectQueueSettings previous)
{
    // Saved against the settings as the saves before it left them while
    // the page still shows the project it was asked on, else against those
    // the person saw; into that project either way.
    const bool shown = page && page->shownProject() == project;
    if (shown) {
        if (!page->settings() || page->settingsError())
            co_return;
        previous = *page->settings();
    }
    if (draft == previous)
        co_return;
    auto saved = std::make_shared<std::optional<ProjectQueueSettings>>();
    auto failure = std::make_shared<std::optional<std::string>>();
    auto saving = runInBackground([project, draft, previous, saved, failure] {
        try {
            draft.save(project, previous);
            *saved = ProjectQueueSettings::load(project);
        } catch (const std::exception &error) {
            *failure = error.what();
        }
    });
    co_await std::move(saving);
    if (page && page->shownProject() == project)
        page->queueSaved(std::move(*saved), std::move(*failure));
}

// The identity as it stands when its turn comes, so a row of quick changes
// ends in one file holding the last of them; as it stood when asked for
// once the page has let it go for another project's.
struct SettingsPageIdentityWrite {
    fs::path project;
    ProjectProfile profile;
    ProjectProfile previous;
};

QCoro::Task<void> settingsPageIdentitySave(QPointer<ProjectSheetModel> identity, QPointer<AppModel> model,
                                           SettingsPageIdentityWrite asked)
{
    if (identity)
        asked = {identity->project(), identity->wholeProfile(), identity->saved()};
    auto result = std::make_shared<ProjectSheetModel::Written>();
    auto saving = runInBackground([asked, result] {
        *result = ProjectSheetModel::saveKeepingOthers(asked.project, asked.profile, asked.previous);
    });
    co_await std::move(saving);
    const bool written = !result->failure;
    if (identity)
        identity->savedAll(asked.profile, std::move(*result));
    if (written && model)
        model->refreshProjectIdentity();
}

// The window's own background behind the page.
class ProjectSettingsBackdrop final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), LifecycleStyle::background.in(palette()));
    }
};

void settingsPageColour(QLabel *label, const QColor &colour)
{
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, colour);
    label->setPalette(colours);
}

} // namespace

WorkspaceProjectSettings::WorkspaceProjectSettings(AppModel &model, Services services, QWidget *parent)
    : QWidget(parent), m_model(&model), m_services(std::move(services)), m_frame(new QVBoxLayout),
      m_scroll(new QScrollArea), m_body(new QVBoxLayout), m_settingsErrorLine(settingsPageErrorLine(
                                                              QStringLiteral("settingsError"))),
      m_errorLine(settingsPageErrorLine(QStringLiteral("pageError"))), m_identityHolder(new QWidget),
      m_queue(new ProjectQueueGroups(model.services().home)), m_credentialsHolder(new QWidget)
{
    setObjectName(QStringLiteral("workspaceProjectSettings"));
    setMinimumSize(minimumWindowSize);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *backdrop = new ProjectSettingsBackdrop(this);
    outer->addWidget(backdrop);
    backdrop->setLayout(m_frame);
    m_frame->setContentsMargins(0, 0, 0, 0);
    m_frame->setSpacing(0);
    m_frame->addWidget(new LifecycleParts::WindowHead(
        model, WindowPlace(std::nullopt, "Project settings", std::nullopt), nullptr, backdrop));

    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("projectSettingsBody"));
    body->setFont(QuorlTheme::font(13));
    body->setLayout(m_body);
    m_body->setContentsMargins(24, 20, 24, 32);
    m_body->setSpacing(26);
    m_body->addWidget(m_settingsErrorLine);
    m_body->addWidget(m_errorLine);
    for (QWidget *holder : {m_identityHolder, m_credentialsHolder}) {
        auto *column = new QVBoxLayout(holder);
        column->setContentsMargins(0, 0, 0, 0);
    }
    m_body->addWidget(m_identityHolder);
    m_body->addWidget(m_queue);
    m_body->addWidget(m_credentialsHolder);
    m_scopes = new ProjectScopesBlock(model, m_services.clock, m_services.hub, [this](std::optional<QString> failure) {
        m_error = std::move(failure);
        showErrors();
    });
    m_body->addWidget(m_scopes);
    m_body->addWidget(readmeGroup());
    m_body->addWidget(claudeGroup());
    m_body->addStretch(1);
    m_scroll->setObjectName(QStringLiteral("projectSettingsScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    passTabThrough(*m_scroll, QStringLiteral("Project settings"));
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_scroll->setWidget(body);
    m_scroll->viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    m_frame->addWidget(m_scroll, 1);

    connect(m_queue, &ProjectQueueGroups::saveRequested, this, &WorkspaceProjectSettings::saveQueue);
    ProjectManagerHost::install(this, model, m_services.scenes);
    followChanges(this, model, [this] { follow(); });
    present();
    m_project = model.project();
    m_setup = model.projectSetup();
    // Its name and colour come with the read of the settings file, after
    // the fields below them.
    focusFirstControlOnOpening(*this);
}

WorkspaceProjectSettings::~WorkspaceProjectSettings()
{
    // Closing the window moves the focus out of a field, which must not
    // save into a page half taken down.
    delete m_identityView;
    m_identityView = nullptr;
    disconnect(m_queue, nullptr, this, nullptr);
}

QWidget *WorkspaceProjectSettings::body() const
{
    return m_scroll->isVisible() || !m_issueLine ? m_scroll->widget() : nullptr;
}

QWidget *WorkspaceProjectSettings::readmeGroup()
{
    auto *group = new SettingsGroup(
        QStringLiteral("README"),
        QStringLiteral("Where the project's background lives: what it is, and what it does that sets it apart. The "
                       "agents that decide what to build read it first. Any shape is fine; the project manager asks "
                       "you what is still unclear and writes it in."));
    m_readmeValue = new SettingsValue(QString());
    m_readmeValue->setObjectName(QStringLiteral("readmeSummary"));
    group->addRow(new SettingsRow(QStringLiteral("README.md"), m_readmeValue));
    group->addRow(new SettingsRow(
        QString(), new ProjectManagerCommand(QStringLiteral("Fill in the README"),
                                             QStringLiteral("Fill in the README: read it, ask me what is still unclear "
                                                            "about what the project is and what sets it apart, and "
                                                            "write what you learn into it."),
                                             false)));
    return group;
}

QWidget *WorkspaceProjectSettings::claudeGroup()
{
    auto *group = new SettingsGroup(QStringLiteral("CLAUDE.md"),
                                    QStringLiteral("The foundation block agents read first. Quorl writes it, pointing "
                                                   "at the README; the project manager updates the rest."));
    m_foundationValue = new SettingsValue(QString());
    m_foundationValue->setObjectName(QStringLiteral("foundationLine"));
    group->addRow(new SettingsRow(QStringLiteral("Foundation block"), m_foundationValue));
    return group;
}

void WorkspaceProjectSettings::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        readSettings();
}

void WorkspaceProjectSettings::follow()
{
    if (!m_model)
        return;
    present();
    const std::optional<fs::path> project = m_model->project();
    if (project != m_project) {
        m_project = project;
        readSettings();
    } else if (m_model->projectSetup() != m_setup) {
        m_setup = m_model->projectSetup();
        readReadme();
    }
}

void WorkspaceProjectSettings::present()
{
    if (!m_model)
        return;
    std::optional<QString> issue;
    if (!m_model->project())
        issue = QStringLiteral("No project is open.");
    else if (!m_model->record() && m_model->recordIssue())
        issue = settingsPageText(*m_model->recordIssue());
    if (issue) {
        if (!m_issueLine || m_issue->text() != *issue) {
            delete m_issueLine;
            auto *line = new LifecycleRecordIssue(*issue);
            m_issueLine = line;
            m_issue = &line->text();
            m_frame->addWidget(m_issueLine, 1);
        }
        m_scroll->hide();
        return;
    }
    delete m_issueLine;
    m_issueLine = nullptr;
    m_issue = nullptr;
    m_scroll->show();
}

void WorkspaceProjectSettings::readSettings()
{
    if (!m_model)
        return;
    const std::optional<fs::path> project = m_model->project();
    m_project = project;
    m_setup = m_model->projectSetup();
    if (!project) {
        ++*m_settingsReads;
        m_settings.reset();
        m_identity.reset();
        rebuildIdentity();
        delete m_credentials;
        m_credentials = nullptr;
        m_queue->present(std::nullopt, m_queue->draft(), m_branch, std::nullopt);
        return;
    }
    // A new pass clears what the last one found; the reads below, which
    // end in any order, report only what they meet.
    m_error.reset();
    const bool identity = !m_identity || m_identity->project() != *project;
    if (identity) {
        // Another project's settings must not be saved into this one's
        // file while its own are on their way.
        m_settings.reset();
        // The view before the model it edits.
        delete m_identityView;
        m_identityView = nullptr;
        m_identity.reset();
    }
    if (!m_credentials) {
        m_credentials = new ProjectCredentialSettings(
            *m_model, *project,
            m_services.credentials.value_or(ProjectCredentialSettings::standardActions(*m_model)));
        m_credentialsHolder->layout()->addWidget(m_credentials);
    } else {
        m_credentials->setProject(*project);
    }
    // Behind the saves asked for before it, so it never shows the file as
    // it was before them.
    QPointer<WorkspaceProjectSettings> self(this);
    const int reading = ++*m_settingsReads;
    const std::shared_ptr<int> newest = m_settingsReads;
    [[maybe_unused]] auto queued = m_fileWork.start([self, project = *project, identity, reading, newest] {
        return settingsPageQueue(self, project, identity, reading, newest);
    });
    readReadme();
    const int branchReading = ++*m_branchReads;
    startDetached(settingsPageBranch(this, *project, branchReading, m_branchReads));
}

void WorkspaceProjectSettings::setIdentity(const fs::path &project, ProjectSheetModel::Read read)
{
    if (m_identity || m_project != project)
        return;
    m_identity = std::make_unique<ProjectSheetModel>(project, std::move(read));
    rebuildIdentity();
}

void WorkspaceProjectSettings::setQueueSettings(std::optional<ProjectQueueSettings> settings,
                                                std::optional<std::string> failure)
{
    ++*m_settingsReads;
    ProjectQueueSettings shown = m_queue->draft();
    if (settings) {
        // A read that lands while the person types in a field of this
        // project's must not take what they typed from under them: the
        // field keeps it, on screen and in the draft, until they leave it.
        shown = m_settings ? m_queue->keepingTyped(*settings, *m_settings) : *settings;
        m_settings = std::move(settings);
        m_settingsError.reset();
    } else if (failure) {
        m_settingsError = QString::fromStdString(*failure);
    }
    m_queue->present(m_project, shown, m_branch, m_settingsError);
    showErrors();
    Q_EMIT settingsRead();
}

void WorkspaceProjectSettings::rebuildIdentity()
{
    delete m_identityView;
    m_identityView = nullptr;
    if (!m_identity)
        return;
    m_identityView = new ProjectIdentitySettings(*m_identity, [this] { identitySaved(); });
    m_identityHolder->layout()->addWidget(m_identityView);
}

void WorkspaceProjectSettings::identitySaved()
{
    if (!m_identity)
        return;
    QPointer<ProjectSheetModel> identity(m_identity.get());
    QPointer<AppModel> model(m_model);
    const SettingsPageIdentityWrite asked{m_identity->project(), m_identity->wholeProfile(), m_identity->saved()};
    [[maybe_unused]] auto queued = m_fileWork.start(
        [identity, model, asked] { return settingsPageIdentitySave(identity, model, asked); });
}

void WorkspaceProjectSettings::readReadme()
{
    if (!m_model)
        return;
    const int reading = ++*m_readmeReads;
    const std::optional<fs::path> project = m_model->project();
    if (!project) {
        m_readme.clear();
        m_foundation.clear();
        m_readmeValue->setText(m_readme);
        m_foundationValue->setText(m_foundation);
        return;
    }
    startDetached(settingsPageReadme(this, *project, reading, m_readmeReads));
}

void WorkspaceProjectSettings::setReadmeFacts(std::optional<std::string> summary, std::string foundation,
                                              std::optional<std::string> failure)
{
    // Whatever read is still on its way is older than this.
    ++*m_readmeReads;
    if (summary) {
        m_readme = settingsPageText(*summary);
        m_error.reset();
    } else if (failure) {
        m_error = settingsPageText(*failure);
    }
    static const QString prefix = QStringLiteral("Foundation block \u00b7 ");
    m_foundation = settingsPageText(foundation).remove(prefix);
    m_readmeValue->setText(m_readme);
    m_foundationValue->setText(m_foundation);
    showErrors();
    Q_EMIT readmeRead();
}

void WorkspaceProjectSettings::setBranch(std::optional<std::string> branch)
{
    ++*m_branchReads;
    m_branch = std::move(branch);
    m_queue->present(m_project, m_queue->draft(), m_branch, m_settingsError);
    Q_EMIT branchRead();
}

void WorkspaceProjectSettings::saveQueue()
{
    // The settings held are those of the project the page shows.
    if (!m_model || !m_project || !m_settings || m_settingsError)
        return;
    const ProjectQueueSettings draft = m_queue->draft();
    if (draft == *m_settings && !m_fileWork.isActive())
        return;
    QPointer<WorkspaceProjectSettings> self(this);
    [[maybe_unused]] auto queued = m_fileWork.start([self, project = *m_project, draft,
                                                     previous = *m_settings] {
        return settingsPageQueueSave(self, project, draft, previous);
    });
}

void WorkspaceProjectSettings::queueSaved(std::optional<ProjectQueueSettings> saved,
                                          std::optional<std::string> failure)
{
    // The reads asked for after this save come after it, so they still
    // count.
    if (saved) {
        m_settings = std::move(saved);
        m_error.reset();
        m_queue->present(m_project, *m_settings, m_branch, std::nullopt);
    } else if (failure) {
        m_error = QString::fromStdString(*failure);
    }
    showErrors();
}

void WorkspaceProjectSettings::showErrors()
{
    const QColor red = LifecycleStyle::destructive.in(palette());
    settingsPageColour(m_settingsErrorLine, red);
    settingsPageColour(m_errorLine, red);
    m_settingsErrorLine->setText(m_settingsError.value_or(QString()));
    m_settingsErrorLine->setVisible(m_settingsError.has_value());
    // The same sentence is not shown twice.
    const bool other = m_error && m_error != m_settingsError;
    const bool told = other && (m_errorLine->isHidden() || m_errorLine->text() != *m_error);
    m_errorLine->setText(other ? *m_error : QString());
    m_errorLine->setVisible(other);
    // A failure met far down the page (a scope's save) is told at its top:
    // a new sentence is brought into sight and told to assistive technology,
    // the keyboard staying where it is.
    if (told) {
        m_scroll->widget()->layout()->activate();
        m_scroll->ensureWidgetVisible(m_errorLine);
        announceChange(*m_errorLine, *m_error, Announcement::alert);
    }
}

void declareProjectSettingsScene(SceneRegistry &scenes, AppModel &root, WorkspaceProjectSettings::Services services)
{
    declareProjectWindowScene<WorkspaceProjectSettings>(scenes, root, projectSettingsSceneId,
                                                        QStringLiteral("Project settings"), std::move(services));
}

} // namespace quorl
