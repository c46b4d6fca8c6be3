#include "migration/views/migration_assistant_window.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/project_window_target.h"
#include "core/processes/background_work.h"
#include "core/quorl_error.h"
#include "migration/quorl2_imports_in_record.h"
#include "migration/quorl2_migration_run.h"
#include "migration/quorl2_migration_texts.h"
#include "platform/views/scene_registry.h"
#include "platform/views/window_value.h"
#include "project/project_profile.h"
#include "record/project_store.h"
#include "widgets/buttons/button_looks.h"
#include "widgets/style/lifecycle_style.h"
#include "widgets/style/tab_order.h"
#include "widgets/text/themed_label.h"
#include "window_kit/project_scene_content.h"
#include "window_kit/project_scoped.h"
#include "workspace_kit/settings_layout.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace quorl {
namespace {

namespace fs = std::filesystem;

QString migrationText(const std::string &text)
{
    return QString::fromStdString(text);
}

QProgressBar *migrationProgress(QWidget *parent)
{
    auto *progress = new QProgressBar(parent);
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(64, 6);
    return progress;
}

// A red problem or an orange warning: wrapped lines keep to the trailing
// edge, and the text can be copied.
QLabel *migrationToned(const std::string &text, Quorl2Migration::ShownRow::Tone tone, QWidget *parent)
{
    const ThemeColour colour = tone == Quorl2Migration::ShownRow::Tone::problem ? LifecycleStyle::destructive
                                                                                 : QuorlTheme::questionText;
    auto *label = new ThemedLabel(migrationText(text), colour, QuorlTheme::font(13), parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignRight | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QSizePolicy taking(QSizePolicy::Expanding, QSizePolicy::Preferred);
    taking.setHeightForWidth(true);
    label->setSizePolicy(taking);
    return label;
}

SettingsGroup *migrationGroup(const Quorl2Migration::ShownGroup &shown, QWidget *parent)
{
    auto *group = new SettingsGroup(migrationText(shown.title), migrationText(shown.explainer), std::nullopt, parent);
    for (const Quorl2Migration::ShownRow &row : shown.rows) {
        if (row.tone == Quorl2Migration::ShownRow::Tone::plain)
            group->addRow(SettingsRow::value(migrationText(row.label), migrationText(row.text)));
        else
            group->addRow(new SettingsRow(migrationText(row.label), migrationToned(row.text, row.tone, nullptr)));
    }
    return group;
}

struct MigrationReading {
    std::optional<Quorl2Migration::Survey> survey;
    std::optional<std::string> issue;
    std::optional<std::string> name;
};

} // namespace

MigrationAssistantView::MigrationAssistantView(Actions actions, QWidget *parent)
    : QWidget(parent), m_actions(std::move(actions))
{
    setFont(QuorlTheme::font(13));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    passTabThrough(*scroll, QStringLiteral("Migration"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);
    auto *page = new QWidget(scroll);
    auto *pageRow = new QHBoxLayout(page);
    pageRow->setContentsMargins(0, 0, 0, 0);
    auto *column = new QWidget(page);
    column->setMaximumWidth(720);
    // The column takes the width up to its most; what is left stays right.
    pageRow->addWidget(column, 1);
    pageRow->addStretch(0);
    m_column = new QVBoxLayout(column);
    m_column->setContentsMargins(24, 24, 24, 24);
    m_column->setSpacing(26);
    auto *head = new QVBoxLayout;
    head->setSpacing(4);
    head->addWidget(new ThemedLabel(QStringLiteral("Migration Assistant"), QuorlTheme::ink,
                                    QuorlTheme::font(26.4, QFont::DemiBold), column));
    m_projectLine = new ThemedLabel(QString(), QuorlTheme::muted, QuorlTheme::font(12, QFont::Normal, true), column);
    m_projectLine->setTextInteractionFlags(Qt::TextSelectableByMouse);
    head->addWidget(m_projectLine);
    m_column->addLayout(head);
    m_column->addStretch(1);
    scroll->setWidget(page);
}

QString MigrationAssistantView::projectLine() const
{
    return m_projectLine->text();
}

MigrationAssistantWindow::MigrationAssistantWindow(AppModel &model, QWidget *parent) : QWidget(parent), m_model(&model)
{
    setMinimumSize(minimumWindowSize);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_view = new MigrationAssistantView({[this] { startDetached(start()); }, [this] { checkAgain(); }}, this);
    outer->addWidget(m_view);
    followChanges(this, model, [this] { follow(); });
    m_project = model.project();
    m_record = model.record().get();
    read();
}

bool MigrationAssistantWindow::surveyIsCurrent() const
{
    return m_survey && m_model && m_model->project() == m_project && m_model->record().get() == m_record;
}

// Another project or another record makes what was read of the last one
// worthless: it is dropped and read again.
void MigrationAssistantWindow::follow()
{
    if (!m_model)
        return;
    if (m_model->project() != m_project || m_model->record().get() != m_record) {
        m_project = m_model->project();
        m_record = m_model->record().get();
        m_report.reset();
        read();
        return;
    }
    rebuild();
}

void MigrationAssistantWindow::read()
{
    const std::uint64_t reading = ++m_reading;
    m_survey.reset();
    if (!m_project) {
        m_issue.reset();
        m_checked = true;
        rebuild();
        return;
    }
    m_checked = false;
    rebuild();
    const fs::path project = *m_project;
    std::shared_ptr<ProjectStore> record = m_model ? m_model->record() : nullptr;
    std::optional<fs::path> recordFolder;
    if (record)
        recordFolder = record->url().parent_path();
    auto read = std::make_shared<MigrationReading>();
    QPointer<MigrationAssistantWindow> self(this);
    auto reader = [](QPointer<MigrationAssistantWindow> self, std::uint64_t reading, fs::path project,
                      std::shared_ptr<ProjectStore> record, std::optional<fs::path> recordFolder,
                      std::shared_ptr<MigrationReading> read) -> QCoro::Task<void> {
        auto surveying = runInBackground([project, recordFolder, read] {
            try {
                read->survey = Quorl2Migration::survey(project, recordFolder);
            } catch (...) {
                read->issue = errorDescription(std::current_exception());
            }
            try {
                read->name = ProjectProfile::load(project).name;
            } catch (...) {
                // The folder's name stands in.
            }
        });
        co_await std::move(surveying);
        if (read->survey && record) {
            auto confirming = Quorl2Migration::withImportsInRecord(std::move(*read->survey), std::move(record));
            read->survey = co_await std::move(confirming);
        }
        if (!self || self->m_reading != reading)
            co_return;
        self->m_survey = read->survey;
        self->m_issue = read->issue;
        self->m_projectName = read->name;
        self->m_checked = true;
        self->rebuild();
    };
    startDetached(reader(self, reading, project, std::move(record), recordFolder, read));
}

void MigrationAssistantWindow::checkAgain()
{
    m_report.reset();
    read();
}

QCoro::Task<void> MigrationAssistantWindow::start()
{
    return migrate(this);
}

QCoro::Task<void> MigrationAssistantWindow::migrate(QPointer<MigrationAssistantWindow> self)
{
    if (!self->surveyIsCurrent() || self->m_running || !self->m_model || !self->m_model->record())
        co_return;
    std::shared_ptr<ProjectStore> record = self->m_model->record();
    Quorl2Migration::Survey survey = *self->m_survey;
    self->m_running = true;
    self->rebuild();
    auto running = Quorl2Migration::run(std::move(survey), std::move(record));
    Quorl2Migration::Report report = co_await std::move(running);
    if (!self)
        co_return;
    self->m_running = false;
    self->m_report = std::move(report);
    // What was read before the run is not what is on disk now.
    self->m_survey.reset();
    self->rebuild();
}

void MigrationAssistantWindow::rebuild()
{
    MigrationAssistantState state;
    const std::optional<fs::path> project = m_model ? m_model->project() : std::nullopt;
    state.projectLine =
        migrationText(Quorl2Migration::projectLine(project, m_projectName, QDir::homePath().toStdString()));
    state.survey = m_survey;
    state.report = m_report;
    state.issue = m_issue;
    state.checked = m_checked;
    state.running = m_running;
    state.canMigrate = surveyIsCurrent() && m_model && m_model->record();
    m_view->present(state);
}

void MigrationAssistantView::present(const MigrationAssistantState &state)
{
    m_projectLine->setText(state.projectLine);
    delete m_content;
    m_migrate = nullptr;
    m_checkAgain = nullptr;
    QWidget *column = m_projectLine->parentWidget();
    if (state.issue) {
        m_content = migrationToned(*state.issue, Quorl2Migration::ShownRow::Tone::problem, column);
        static_cast<QLabel *>(m_content)->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    } else if (state.report) {
        m_content = reportContent(*state.report);
    } else if (!state.survey && !state.checked) {
        m_content = migrationProgress(column);
    } else if (!state.survey) {
        m_content = new ThemedLabel(QStringLiteral("Nothing to migrate · no Quorl 2 stories or epics in this project"),
                                    QuorlTheme::muted, QuorlTheme::font(13), column);
    } else {
        m_content = surveyContent(state);
    }
    m_column->insertWidget(1, m_content, 0, Qt::AlignTop);
}

QWidget *MigrationAssistantView::surveyContent(const MigrationAssistantState &state)
{
    auto *content = new QWidget(m_projectLine->parentWidget());
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(26);
    for (const Quorl2Migration::ShownGroup &group : Quorl2Migration::surveyGroups(*state.survey))
        column->addWidget(migrationGroup(group, content));
    auto *controls = new QHBoxLayout;
    controls->setSpacing(8);
    m_migrate = new QPushButton(migrationText(Quorl2Migration::migrateTitle(*state.survey)), content);
    (new VerdictButtonStyle(VerdictButtonStyle::Style::primary))->apply(*m_migrate);
    m_migrate->setEnabled(!state.running && state.canMigrate);
    connect(m_migrate, &QPushButton::clicked, this, [this] {
        if (m_actions.migrate)
            m_actions.migrate();
    });
    controls->addWidget(m_migrate, 0, Qt::AlignVCenter);
    if (state.running)
        controls->addWidget(migrationProgress(content), 0, Qt::AlignVCenter);
    controls->addStretch(1);
    column->addLayout(controls);
    return content;
}

QWidget *MigrationAssistantView::reportContent(const Quorl2Migration::Report &report)
{
    auto *content = new QWidget(m_projectLine->parentWidget());
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(26);
    column->addWidget(migrationGroup(Quorl2Migration::reportGroup(report), content));
    m_checkAgain = new QPushButton(QStringLiteral("Check again"), content);
    (new VerdictButtonStyle(VerdictButtonStyle::Style::plain))->apply(*m_checkAgain);
    connect(m_checkAgain, &QPushButton::clicked, this, [this] {
        if (m_actions.checkAgain)
            m_actions.checkAgain();
    });
    column->addWidget(m_checkAgain, 0, Qt::AlignLeft);
    return content;
}

void declareMigrationAssistantScene(SceneRegistry &scenes, AppModel &root)
{
    Scene scene;
    scene.id = QString::fromLatin1(MigrationAssistantWindow::sceneId);
    scene.title = QStringLiteral("Migration Assistant");
    scene.kind = SceneKind::windowGroup;
    scene.defaultSize = MigrationAssistantWindow::defaultWindowSize;
    scene.minimumSize = MigrationAssistantWindow::minimumWindowSize;
    scene.style = SceneStyle::standard;
    scene.content = projectSceneContent<ProjectWindowTarget>(
        root, &ProjectWindowTarget::path, [](AppModel &session, const ProjectWindowTarget &, QWidget *parent) -> QWidget * {
            return new MigrationAssistantWindow(session, parent);
        });
    scenes.declare(std::move(scene));
}

void openMigrationAssistant(SceneRegistry &scenes, AppModel &session)
{
    if (const std::optional<fs::path> project = session.project())
        scenes.open(QString::fromLatin1(MigrationAssistantWindow::sceneId),
                    windowValue(ProjectWindowTarget{standardProjectPath(*project)}));
}

} // namespace quorl
