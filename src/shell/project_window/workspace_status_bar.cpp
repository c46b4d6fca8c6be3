#include "shell/project_window/workspace_status_bar.h"

#include "app/conversations/conversation_runtime.h"
#include "app/detached_task.h"
#include "app/editor_program.h"
#include "app/model/app_model.h"
#include "app/project_window_target.h"
#include "lifecycle/windows/project_manager/project_manager_launcher.h"
#include "platform/theme/contrast.h"
#include "platform/theme/project_palette.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "platform/theme/system_colours.h"
#include "platform/views/scene_registry.h"
#include "registry/registry_account.h"
#include "shell/project_window/claude_account_indicator.h"
#include "shell/project_window/environments_item.h"
#include "shell/project_window/status_bar_font.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/focus_ring.h"
#include "widgets/style/lifecycle_style.h"
#include "workspace_kit/workspace_activity_observer.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>

#include <cmath>

namespace quorl {

namespace fs = std::filesystem;

namespace {

constexpr double itemGap = 7.2;
constexpr double sidePadding = 14.4;
constexpr double rightGap = 9.6;
constexpr double iconBoxWidth = 21.6;
constexpr double dotSide = 9;
constexpr const char *launcherScene = "workspace";
constexpr const char *environmentsScene = "environments";
constexpr const char *projectSettingsScene = "project-settings";
constexpr const char *appSettingsScene = "app-settings";
constexpr const char *guideScene = "app-guide";
constexpr const char *registryNameSignedOut = "Sign in";

QString text(const std::string &value)
{
    return QString::fromStdString(value);
}

// A thin upright rule between the bar's groups, black at 15 %.
class StatusBarSeparator final : public QWidget {
public:
    StatusBarSeparator(const QString &name, QWidget *parent) : QWidget(parent)
    {
        setObjectName(name);
        setFixedSize(1, int(std::round(14.4)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(0, 0, 0, 38));
    }
};

// Waits for the registry's stored sign-in; the account keeps a restore
// that ran or runs from being repeated by further bars.
QCoro::Task<void> statusBarRestore(QPointer<RegistryAccount> account)
{
    if (!account)
        co_return;
    auto restoring = account->restore();
    co_await std::move(restoring);
}

} // namespace

// An icon centred in a box 21.6 wide and as tall as the bar; its title is
// its tooltip and its accessible name.
class StatusBarIconButton final : public QAbstractButton {
public:
    StatusBarIconButton(QString symbol, double size, double opacity, const QString &title, QWidget *parent)
        : QAbstractButton(parent), m_symbol(std::move(symbol)), m_size(size), m_opacity(opacity)
    {
        setToolTip(title);
        setAssistiveName(*this, title);
        setCursor(Qt::PointingHandCursor);
        setFixedWidth(int(std::ceil(iconBoxWidth)));
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }

    // An application's own icon in place of the symbol.
    void setApplicationIcon(QIcon icon) { m_icon = std::move(icon); update(); }
    void setForeground(const QColor &colour) { m_foreground = colour; update(); }

    QSize sizeHint() const override { return QSize(int(std::ceil(iconBoxWidth)), int(std::ceil(m_size))); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (!isEnabled())
            painter.setOpacity(0.4);
        const QRectF box((width() - m_size) / 2, (height() - m_size) / 2, m_size, m_size);
        if (!m_icon.isNull()) {
            painter.drawPixmap(box, m_icon.pixmap(QSize(int(m_size), int(m_size)), devicePixelRatioF()),
                               QRectF());
            return;
        }
        painter.drawImage(box, drawSymbol(m_symbol, m_size, faded(m_foreground, m_opacity), devicePixelRatioF()));
    }

private:
    QString m_symbol;
    double m_size;
    double m_opacity;
    QIcon m_icon;
    QColor m_foreground = Qt::black;
};

// The project's dot and name; a click opens the project's menu.
class ProjectNameButton final : public QAbstractButton {
public:
    explicit ProjectNameButton(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("projectButton"));
        setAssistiveName(*this, QStringLiteral("Project settings"));
        setFont(statusBarFont());
        setCursor(Qt::PointingHandCursor);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        setContextMenuPolicy(Qt::CustomContextMenu);
    }

    void show(const QString &name, const QColor &background, const QColor &foreground)
    {
        setText(name);
        m_background = background;
        m_foreground = foreground;
        updateGeometry();
        update();
    }

    // The name stops short of the focus ring, which runs along the right edge.
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return QSize(int(std::ceil(4.8 + dotSide + 6 + metrics.horizontalAdvance(text()) + FocusRing::clearance)),
                     int(std::ceil(metrics.height())));
    }
    QSize minimumSizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return QSize(
            int(std::ceil(4.8 + dotSide + 6 + metrics.horizontalAdvance(QStringLiteral("Ab…")) + FocusRing::clearance)),
                     int(std::ceil(metrics.height())));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF dot(4.8, (height() - dotSide) / 2, dotSide, dotSide);
        painter.setBrush(m_background);
        painter.setPen(QPen(QColor(0, 0, 0, 38), 0.5));
        painter.drawEllipse(dot);
        const QFontMetricsF metrics(font());
        const double x = dot.right() + 6;
        painter.setPen(m_foreground);
        painter.setFont(font());
        painter.drawText(QPointF(x, (height() - metrics.height()) / 2 + metrics.ascent()),
                         metrics.elidedText(text(), Qt::ElideRight, std::max(0.0, width() - FocusRing::clearance - x)));
    }

private:
    QColor m_background;
    QColor m_foreground;
};

WorkspaceStatusBar::WorkspaceStatusBar(AppModel &model, SceneRegistry *scenes, ProjectActions actions,
                                       EditorLookup findEditor, QWidget *parent)
    : QWidget(parent), m_model(&model), m_scenes(scenes), m_actions(std::move(actions)),
      m_findEditor(std::move(findEditor)),
      m_activity(new WorkspaceActivityObserver(this)), m_background(QuorlTheme::header.in(palette())),
      m_foreground(QuorlTheme::ink.in(palette())), m_project(new ProjectNameButton(this)),
      m_openElsewhere(new QWidget(this)),
      m_settings(new StatusBarIconButton(QStringLiteral("gearshape"), 11, 0.6, QStringLiteral("Project settings"),
                                         m_openElsewhere)),
      m_folder(new StatusBarIconButton(QStringLiteral("folder"), 12, 1, QStringLiteral("Open the project folder"),
                                       m_openElsewhere)),
      m_editor(new StatusBarIconButton(QStringLiteral("chevron.left.forwardslash.chevron.right"), 15, 1,
                                       QStringLiteral("Open the project in VS Code"), m_openElsewhere)),
      m_environments(new EnvironmentsItem(this)), m_claude(new ClaudeAccountIndicator(model, scenes, this)),
      m_registry(new RegistryAccountButton(this)),
      m_help(new StatusBarIconButton(QStringLiteral("questionmark.circle"), 13, 1, QStringLiteral("How Quorl works"),
                                     this)),
      m_appSettings(new StatusBarIconButton(QStringLiteral("gearshape"), 13, 1, QStringLiteral("Settings"), this)),
      m_launcher(new ProjectManagerLauncher(&model.projectManager(), this))
{
    setObjectName(QStringLiteral("workspaceStatusBar"));
    FocusRing::setGround(*this, m_background);
    setFont(statusBarFont());
    setFixedHeight(int(std::round(barHeight)));
    if (!m_findEditor) {
        const AppServices &services = model.services();
        m_findEditor = [&services] { return findVSCode(services); };
    }

    auto *row = new QHBoxLayout(this);
    // The launcher at the right end reaches the bar's edge.
    row->setContentsMargins(int(sidePadding), 0, 0, 0);
    row->setSpacing(int(std::round(itemGap)));
    row->addWidget(m_project, 0);

    m_openElsewhere->setObjectName(QStringLiteral("openElsewhere"));
    auto *group = new QHBoxLayout(m_openElsewhere);
    group->setContentsMargins(0, 0, 2, 0);
    group->setSpacing(2);
    m_settings->setObjectName(QStringLiteral("openProjectSettings"));
    m_folder->setObjectName(QStringLiteral("openFolder"));
    m_editor->setObjectName(QStringLiteral("openInEditor"));
    group->addWidget(m_settings);
    group->addWidget(m_folder);
    group->addWidget(m_editor);
    m_openElsewhere->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    row->addWidget(m_openElsewhere, 0);
    row->addWidget(new StatusBarSeparator(QStringLiteral("environmentsSeparator"), this), 0, Qt::AlignVCenter);
    row->addWidget(m_environments, 0);
    row->addStretch(1);
    row->addSpacing(int(std::round(rightGap)));

    auto *right = new QHBoxLayout;
    right->setSpacing(int(std::round(rightGap)));
    right->addWidget(m_claude, 0);
    right->addWidget(new StatusBarSeparator(QStringLiteral("claudeSeparator"), this), 0, Qt::AlignVCenter);
    right->addWidget(m_registry, 0);
    m_registrySeparator = new StatusBarSeparator(QStringLiteral("registrySeparator"), this);
    right->addWidget(m_registrySeparator, 0, Qt::AlignVCenter);
    m_help->setObjectName(QStringLiteral("help"));
    setAssistiveName(*m_help, QStringLiteral("Help"));
    m_appSettings->setObjectName(QStringLiteral("appSettings"));
    right->addWidget(m_help, 0);
    right->addWidget(m_appSettings, 0);
    right->addWidget(m_launcher, 0);
    row->addLayout(right, 0);

    // A button whose window is not declared in this build would do nothing:
    // it stays out of the bar until it is.
    const auto declared = [scenes](const char *scene) { return scenes && scenes->scene(QString::fromLatin1(scene)); };
    m_settings->setVisible(declared(projectSettingsScene));
    m_help->setVisible(declared(guideScene));
    m_appSettings->setVisible(declared(appSettingsScene));

    connect(m_settings, &QAbstractButton::clicked, this, &WorkspaceStatusBar::openProjectSettings);
    connect(m_registry, &QAbstractButton::clicked, this, [this] { openScene(appSettingsScene); });
    connect(m_help, &QAbstractButton::clicked, this, [this] { openScene(guideScene); });
    connect(m_appSettings, &QAbstractButton::clicked, this, [this] { openScene(appSettingsScene); });

    connect(m_folder, &QAbstractButton::clicked, this, [this] {
        if (m_model && m_model->project() && m_actions.reveal)
            m_actions.reveal();
    });
    connect(m_editor, &QAbstractButton::clicked, this, [this] {
        if (m_model && m_model->project() && m_actions.openInEditor)
            m_actions.openInEditor();
    });
    connect(m_environments, &QAbstractButton::clicked, this, &WorkspaceStatusBar::openEnvironments);
    connect(m_project, &QAbstractButton::clicked, this, &WorkspaceStatusBar::openProjectSettings);
    connect(m_project, &QWidget::customContextMenuRequested, this, &WorkspaceStatusBar::showProjectMenu);
    // A newly installed or removed editor shows once the person is back.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            lookForEditor();
    });

    m_activity->drive(model, *this, [this] { refresh(); });
    lookForEditor();
}

WorkspaceStatusBar::~WorkspaceStatusBar() = default;

std::optional<fs::path> WorkspaceStatusBar::findVSCode(const AppServices &services)
{
    // The program opening it would start, so the button shows only when it
    // can work.
    if (auto program = editorProgram(services.environment, services.applications))
        return fs::path(std::move(*program));
    return std::nullopt;
}

QString WorkspaceStatusBar::projectTitle(const AppModel &model)
{
    const auto &project = model.project();
    if (!project)
        return QString::fromLatin1(noProject);
    return text(model.projectName());
}

QString WorkspaceStatusBar::projectHelp(const AppModel &model)
{
    const auto &project = model.project();
    if (!project)
        return QString::fromLatin1(noProject);
    QString path = text(project->string());
    const QString home = text(model.services().home.string());
    if (!home.isEmpty() && home != QStringLiteral("/"))
        path.replace(home, QStringLiteral("~"));
    return QStringLiteral("Project settings · ") + path;
}

void WorkspaceStatusBar::setEnvironments(int count, std::int64_t diskKB)
{
    m_environmentCount = count;
    m_environmentDiskKB = diskKB;
    refresh();
}

void WorkspaceStatusBar::openEnvironments()
{
    // The environments window is declared once it exists; until then the
    // item only shows the figures.
    if (!m_model || !m_model->project() || !m_scenes || !m_scenes->scene(QString::fromLatin1(environmentsScene)))
        return;
    m_scenes->open(QString::fromLatin1(environmentsScene),
                   windowValue(ProjectWindowTarget{standardProjectPath(*m_model->project())}));
}

void WorkspaceStatusBar::openProjectSettings()
{
    // Without the declared window (a bar built alone) the button and the
    // menu item do nothing.
    if (!m_model || !m_model->project() || !m_scenes
        || !m_scenes->scene(QString::fromLatin1(projectSettingsScene)))
        return;
    m_scenes->open(QString::fromLatin1(projectSettingsScene),
                   windowValue(ProjectWindowTarget{standardProjectPath(*m_model->project())}));
}

void WorkspaceStatusBar::openScene(const char *identifier)
{
    if (m_scenes && m_scenes->scene(QString::fromLatin1(identifier)))
        m_scenes->open(QString::fromLatin1(identifier));
}

QString WorkspaceStatusBar::registryLead(bool usingTest)
{
    return usingTest ? QStringLiteral("Quorl test registry:") : QStringLiteral("Quorl:");
}

QString WorkspaceStatusBar::registryName(const std::optional<RegistryUser> &user)
{
    if (user && user->email)
        return text(*user->email);
    if (user && user->name)
        return text(*user->name);
    return QString::fromLatin1(registryNameSignedOut);
}

QString WorkspaceStatusBar::registryHelp(bool usingTest)
{
    return usingTest ? QStringLiteral("Quorl account on the test registry. Switch back in Settings \u203a Debug")
                     : QStringLiteral("Quorl account");
}

void WorkspaceStatusBar::setRegistryAccount(RegistryAccount *account)
{
    if (m_account)
        disconnect(m_account, nullptr, this, nullptr);
    m_account = account;
    if (m_account)
        connect(m_account, &RegistryAccount::changed, this, &WorkspaceStatusBar::refresh);
    m_restoreStarted = false;
    if (isVisible())
        showEvent(nullptr);
    refresh();
}

QAbstractButton *WorkspaceStatusBar::helpButton() const
{
    return m_help;
}

QAbstractButton *WorkspaceStatusBar::settingsButton() const
{
    return m_appSettings;
}

void WorkspaceStatusBar::showEvent(QShowEvent *event)
{
    if (event)
        QWidget::showEvent(event);
    if (m_restoreStarted || !m_account)
        return;
    m_restoreStarted = true;
    startDetached(statusBarRestore(m_account), m_model ? m_model->sharedLog() : nullptr);
}

void WorkspaceStatusBar::setColours(const QColor &background, const QColor &foreground)
{
    m_background = background;
    m_foreground = foreground;
    FocusRing::setGround(*this, m_background);
    refresh();
}

QWidget *WorkspaceStatusBar::projectButton() const
{
    return m_project;
}

std::vector<QWidget *> WorkspaceStatusBar::openElsewhereButtons() const
{
    std::vector<QWidget *> shown{m_settings, m_folder};
    if (m_vscode)
        shown.push_back(m_editor);
    return shown;
}

QMenu *WorkspaceStatusBar::projectMenu(QWidget *parent)
{
    auto *menu = new QMenu(parent);
    QPointer<AppModel> model = m_model;
    const bool hasProject = model && model->project();
    QPointer<WorkspaceStatusBar> bar(this);
    if (m_scenes && m_scenes->scene(QString::fromLatin1(projectSettingsScene)))
        menu->addAction(QStringLiteral("Project Settings"), menu, [bar] {
            if (bar)
                bar->openProjectSettings();
        });
    menu->addAction(QStringLiteral("Open Project Folder"), menu, [model, hasProject, run = m_actions.reveal] {
        if (model && hasProject && run)
            run();
    });
    if (m_vscode)
        menu->addAction(QStringLiteral("Open in VS Code"), menu, [model, hasProject, run = m_actions.openInEditor] {
            if (model && hasProject && run)
                run();
        });
    menu->addAction(QStringLiteral("Open Project…"), menu, [model] {
        if (model)
            model->chooseProject();
    });
    QPointer<SceneRegistry> scenes = m_scenes;
    menu->addAction(QStringLiteral("Recent Projects…"), menu, [scenes] {
        if (scenes && scenes->scene(QString::fromLatin1(launcherScene)))
            scenes->open(QString::fromLatin1(launcherScene));
    });
    return menu;
}

void WorkspaceStatusBar::showProjectMenu(const QPoint &position)
{
    QMenu *menu = projectMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(m_project->mapToGlobal(position));
}

void WorkspaceStatusBar::lookForEditor()
{
    m_vscode = m_findEditor ? m_findEditor() : std::nullopt;
    refresh();
}

void WorkspaceStatusBar::refresh()
{
    if (!m_model)
        return;
    const bool hasProject = m_model->project().has_value();
    m_project->show(projectTitle(*m_model), m_background, m_foreground);
    m_project->setToolTip(projectHelp(*m_model));
    m_openElsewhere->setEnabled(hasProject);
    m_settings->setForeground(m_foreground);
    m_folder->setForeground(m_foreground);
    m_editor->setForeground(m_foreground);
    m_editor->setVisible(m_vscode.has_value());
    if (m_vscode)
        m_editor->setApplicationIcon(QIcon::fromTheme(QStringLiteral("com.visualstudio.code"),
                                                      QIcon::fromTheme(QStringLiteral("code"))));
    m_environments->show(m_environmentCount, m_environmentDiskKB, m_foreground);
    m_claude->setColours(m_foreground, m_background);
    m_claude->refresh();
    const bool usingTest = m_account && m_account->usingTest();
    // A build without the registry's configuration has nobody to sign in to.
    const bool configured = !m_account || m_account->configuration().has_value();
    m_registry->setVisible(configured);
    m_registrySeparator->setVisible(configured);
    const bool awaiting = m_account && m_account->awaitingKeyring();
    m_registry->show(registryLead(usingTest),
                     awaiting ? QStringLiteral("Waiting for the keyring…")
                              : registryName(m_account ? m_account->user() : std::nullopt),
                     usingTest, m_foreground, m_background);
    m_registry->setToolTip(awaiting ? QStringLiteral("Your Quorl sign-in is read once the desktop’s keyring answers")
                                    : registryHelp(usingTest));
    m_help->setForeground(m_foreground);
    m_appSettings->setForeground(m_foreground);
    const auto projectManager = m_model->projectManagerConversation();
    m_launcher->setBusy(projectManager && projectManager->busy());
    update();
}

RegistryAccountButton::RegistryAccountButton(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("registryAccount"));
    setFont(statusBarFont());
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
}

void RegistryAccountButton::show(const QString &lead, const QString &name, bool usingTest, const QColor &foreground,
                                 const QColor &background)
{
    m_lead = lead;
    m_name = name;
    m_usingTest = usingTest;
    m_foreground = foreground;
    m_background = background;
    setAssistiveName(*this, lead + QLatin1Char(' ') + name);
    updateGeometry();
    update();
}

QSize RegistryAccountButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_lead) + 4 + metrics.horizontalAdvance(m_name))),
                 int(std::ceil(metrics.height())));
}

QColor RegistryAccountButton::leadColour() const
{
    return m_usingTest ? SystemColours::orange.in(palette())
                       : fadedHolding(m_foreground, 0.65, m_background, ProjectPalette::textContrast);
}

void RegistryAccountButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    const QFontMetricsF metrics(font());
    const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
    // The lead is drawn in the bar's own ink, as the Claude account's is:
    // the project's palette stays light in a dark theme, where the
    // desktop's light text would all but vanish on it.
    painter.setPen(leadColour());
    painter.drawText(QPointF(0, baseline), m_lead);
    painter.setPen(m_foreground);
    painter.drawText(QPointF(metrics.horizontalAdvance(m_lead) + 4, baseline), m_name);
}

void WorkspaceStatusBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    painter.fillRect(QRectF(0, 0, width(), 1), QColor(0, 0, 0, 20));
}

} // namespace quorl
