#include "shell/project_settings/project_credential_settings.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "app/model/app_services.h"
#include "core/processes/background_work.h"
#include "platform/browsers/application_catalog.h"
#include "platform/theme/quorl_theme.h"
#include "platform/theme/symbols.h"
#include "platform/views/desktop_failure_alert.h"
#include "project/project_credentials.h"
#include "widgets/style/assistive_names.h"
#include "widgets/style/focus_place.h"
#include "widgets/style/lifecycle_style.h"
#include "workspace_kit/settings_layout.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>

namespace quorl {

namespace fs = std::filesystem;
using Kind = AgentCredentialSource::Kind;

namespace {

QString credentialsText(const std::string &text)
{
    return QString::fromStdString(text);
}

std::optional<std::string> credentialsPathVariable(const AppModel &model)
{
    const auto &environment = model.services().environment;
    const auto found = environment.find("PATH");
    if (found == environment.end())
        return std::nullopt;
    return found->second;
}

QToolButton *credentialsSymbolButton(const QString &symbol, const QString &help, const QPalette &palette)
{
    auto *button = new QToolButton;
    button->setAutoRaise(true);
    button->setIcon(QIcon(QPixmap::fromImage(drawSymbol(symbol, 14, QuorlTheme::muted.in(palette), 2.0))));
    button->setIconSize(QSize(14, 14));
    button->setToolTip(help);
    setAssistiveName(*button, help);
    return button;
}

QPushButton *credentialsSmallButton(const QString &title)
{
    auto *button = new QPushButton(title);
    button->setFont(QuorlTheme::font(12));
    return button;
}

QHBoxLayout *credentialsLine(QWidget *holder, int spacing)
{
    auto *line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(spacing);
    return line;
}

bool credentialsHolds(const std::optional<ProjectCredentialSettings::Sources> &list, Kind kind)
{
    return list && std::any_of(list->begin(), list->end(),
                               [kind](const AgentCredentialSource &source) { return source.kind == kind; });
}

} // namespace

ProjectCredentialSettings::Actions ProjectCredentialSettings::standardActions(AppModel &model)
{
    Actions actions;
    actions.openLink = openOnDesktopOrAlert;
    actions.openApplication = [&model](const InstalledApplication &application) {
        if (const ApplicationCatalog *catalog = model.services().applications)
            catalog->open(application);
    };
    actions.chooseEnvFile = [](const fs::path &project) -> std::optional<fs::path> {
        // The desktop's file chooser has no message line of its own: the
        // title carries it.
        QFileDialog dialog(nullptr,
                           QStringLiteral("The file agents load credentials from, such as ~/.zshrc or a .env "
                                          "outside the repository"),
                           credentialsText(project.string()));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setFilter(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        return fs::path(dialog.selectedFiles().front().toStdString());
    };
    // Called once a write off the main thread has ended, when the project's
    // window may be gone with its model.
    actions.rewriteKnowledge = [model = QPointer<AppModel>(&model)](const fs::path &project) {
        if (model)
            startDetached(model->writeProjectKnowledge(project));
    };
    return actions;
}

ProjectCredentialSettings::ProjectCredentialSettings(AppModel &model, fs::path project, Actions actions,
                                                     QWidget *parent)
    : QWidget(parent), m_model(model), m_project(std::move(project)), m_actions(std::move(actions)),
      m_column(new QVBoxLayout(this)), m_profile(new QLineEdit)
{
    setObjectName(QStringLiteral("projectCredentialSettings"));
    m_column->setContentsMargins(0, 0, 0, 0);
    m_profile->setObjectName(QStringLiteral("awsProfileField"));
    m_profile->setPlaceholderText(QStringLiteral("AWS profile"));
    m_profile->setFixedWidth(120);
    connect(m_profile, &QLineEdit::returnPressed, this, &ProjectCredentialSettings::addProfile);
    if (auto *application = qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive && isVisible())
                read();
        });
    rebuild();
}

void ProjectCredentialSettings::setProject(fs::path project)
{
    if (project == m_project)
        return;
    m_project = std::move(project);
    read();
}

void ProjectCredentialSettings::read()
{
    const AppServices &services = m_model.services();
    CredentialDetection::Places places;
    places.catalog = services.applications;
    places.project = m_project;
    places.home = services.home;
    places.path = credentialsPathVariable(m_model);
    places.keyholdFolders = services.dataHome() / "Keyhold" / "folders.json";
    const int reading = ++*m_reading;
    QPointer<ProjectCredentialSettings> self(this);
    const fs::path project = m_project;
    const std::shared_ptr<int> newest = m_reading;
    // In line behind the writes asked for before it, so it never meets the
    // file as it was before them; the detection only looks at files, so it
    // holds no write back for long.
    [[maybe_unused]] auto queued =
        m_fileWork.start([self, places = std::move(places), project, home = services.home, reading, newest] {
            return listRead(self, places, project, home, reading, newest);
        });
}

void ProjectCredentialSettings::setDetected(CredentialDetection detected)
{
    // Whatever detection is still on its way is older than this.
    ++*m_reading;
    m_detected = std::move(detected);
    loadList();
}

void ProjectCredentialSettings::loadList()
{
    const int reading = *m_reading;
    QPointer<ProjectCredentialSettings> self(this);
    const fs::path project = m_project;
    const std::shared_ptr<int> newest = m_reading;
    [[maybe_unused]] auto queued = m_fileWork.start([self, project, home = m_model.services().home, reading, newest] {
        return listRead(self, std::nullopt, project, home, reading, newest);
    });
}

QCoro::Task<void> ProjectCredentialSettings::listRead(QPointer<ProjectCredentialSettings> settings,
                                                      std::optional<CredentialDetection::Places> places,
                                                      fs::path project, fs::path home, int reading,
                                                      std::shared_ptr<int> newest)
{
    auto found = std::make_shared<std::optional<CredentialDetection>>();
    auto list = std::make_shared<std::optional<Sources>>();
    auto failure = std::make_shared<std::optional<std::string>>();
    auto missing = std::make_shared<std::set<std::string>>();
    auto loading = runInBackground([places, found, project, home, list, failure, missing] {
        if (places)
            *found = CredentialDetection::detect(*places);
        try {
            *list = ProjectCredentials::load(project);
            if (*list)
                *missing = missingEnvFiles(**list, project, home);
        } catch (const std::exception &error) {
            *failure = error.what();
        }
    });
    co_await std::move(loading);
    if (!settings || *newest != reading || settings->m_project != project)
        co_return;
    if (*found)
        settings->m_detected = std::move(**found);
    if (settings->m_listProject != project) {
        // What is shown and changed from here on is this project's list.
        settings->m_chosen.reset();
        settings->m_listProject = project;
    }
    if (*failure) {
        settings->m_error = QString::fromStdString(**failure);
    } else {
        settings->m_chosen = std::move(*list);
        settings->m_missingEnvFiles = std::move(*missing);
        settings->m_error.reset();
    }
    settings->rebuild();
    Q_EMIT settings->readFinished();
}

void ProjectCredentialSettings::change(Change change, std::function<void()> written)
{
    // The change is one of the list the person sees, which stays the last
    // project's until the new project's list is read.
    QPointer<ProjectCredentialSettings> self(this);
    const fs::path project = m_listProject.value_or(m_project);
    std::optional<Sources> seen;
    if (m_listProject == project)
        seen = m_chosen.value_or(Sources{});
    [[maybe_unused]] auto queued = m_fileWork.start(
        [self, project, home = m_model.services().home, seen, change = std::move(change),
         written = std::move(written)] { return listWrite(self, project, home, seen, change, written); });
}

QCoro::Task<void> ProjectCredentialSettings::listWrite(QPointer<ProjectCredentialSettings> settings,
                                                       fs::path project, fs::path home, std::optional<Sources> seen,
                                                       Change change, std::function<void()> written)
{
    // The list as the writes before this one left it while the group still
    // holds that project's list, else as the person saw it; a project whose
    // list was never read has nothing to change.
    const bool shown = settings && settings->m_listProject == project;
    if (shown)
        seen = settings->m_chosen.value_or(Sources{});
    if (!seen)
        co_return;
    const std::optional<Sources> list = change(*seen);
    if (!list) {
        if (written && shown)
            written();
        co_return;
    }
    std::function<void(const fs::path &)> rewrite;
    if (settings)
        rewrite = settings->m_actions.rewriteKnowledge;
    auto failure = std::make_shared<std::optional<std::string>>();
    auto missing = std::make_shared<std::set<std::string>>();
    auto writing = runInBackground([project, home, list = *list, failure, missing] {
        try {
            ProjectCredentials::save(list, project);
        } catch (const std::exception &error) {
            *failure = error.what();
            return;
        }
        *missing = missingEnvFiles(list, project, home);
    });
    co_await std::move(writing);
    // The file changed whether or not the group is still there to show it.
    if (!*failure && rewrite)
        rewrite(project);
    if (!settings || settings->m_listProject != project)
        co_return;
    if (*failure) {
        settings->m_error = QString::fromStdString(**failure);
        settings->rebuild();
        co_return;
    }
    settings->m_chosen = *list;
    settings->m_missingEnvFiles = std::move(*missing);
    settings->m_error.reset();
    settings->rebuild();
    if (written)
        written();
}

void ProjectCredentialSettings::save(const Sources &list)
{
    change([list](const Sources &) { return std::optional<Sources>(list); });
}

void ProjectCredentialSettings::add(const AgentCredentialSource &source)
{
    add(source, {});
}

void ProjectCredentialSettings::add(const AgentCredentialSource &source, std::function<void()> written)
{
    change(
        [source](const Sources &current) -> std::optional<Sources> {
            if (std::find(current.begin(), current.end(), source) != current.end())
                return std::nullopt;
            Sources list = current;
            list.push_back(source);
            return list;
        },
        std::move(written));
}

void ProjectCredentialSettings::remove(const AgentCredentialSource &source)
{
    change([source](const Sources &current) -> std::optional<Sources> {
        Sources list = current;
        std::erase(list, source);
        return list;
    });
}

void ProjectCredentialSettings::move(std::size_t index, int offset)
{
    const Sources shown = m_chosen.value_or(Sources{});
    if (index >= shown.size())
        return;
    // The row as the person saw it, wherever the changes before this one
    // left it.
    const AgentCredentialSource source = shown[index];
    change([source, offset](const Sources &current) -> std::optional<Sources> {
        Sources list = current;
        const auto found = std::find(list.begin(), list.end(), source);
        if (found == list.end())
            return std::nullopt;
        const auto target = (found - list.begin()) + offset;
        if (target < 0 || target >= static_cast<std::ptrdiff_t>(list.size()))
            return std::nullopt;
        std::iter_swap(found, list.begin() + target);
        return list;
    });
}

void ProjectCredentialSettings::addProfile()
{
    QString name = m_profile->text();
    while (!name.isEmpty() && (name.front() == u' ' || name.front() == u'\t'))
        name.remove(0, 1);
    while (!name.isEmpty() && (name.back() == u' ' || name.back() == u'\t'))
        name.chop(1);
    if (name.isEmpty())
        return;
    // A refused name stays in the field beside its sentence.
    add({Kind::awsProfile, name.toStdString()}, [this] {
        if (!m_error)
            m_profile->clear();
    });
}

void ProjectCredentialSettings::chooseEnvFile()
{
    if (!m_actions.chooseEnvFile)
        return;
    const auto file = m_actions.chooseEnvFile(m_project);
    if (!file)
        return;
    add({Kind::envFile, storedEnvPath(*file, m_project, m_model.services().home)});
}

std::string ProjectCredentialSettings::storedEnvPath(const fs::path &file, const fs::path &project,
                                                     const fs::path &home)
{
    const std::string path = file.string();
    const auto inside = [&path](const fs::path &folder) {
        std::string prefix = folder.string();
        while (prefix.size() > 1 && prefix.back() == '/')
            prefix.pop_back();
        prefix += '/';
        return path.starts_with(prefix) ? std::optional<std::string>(path.substr(prefix.size())) : std::nullopt;
    };
    if (auto relative = inside(project))
        return *relative;
    if (auto underHome = inside(home))
        return "~/" + *underHome;
    return path;
}

fs::path ProjectCredentialSettings::resolvedEnvPath(const std::string &stored, const fs::path &project,
                                                    const fs::path &home)
{
    std::string expanded = stored;
    if (expanded == "~")
        expanded = home.string();
    else if (expanded.starts_with("~/"))
        expanded = (home / expanded.substr(2)).string();
    if (expanded.starts_with('/'))
        return expanded;
    return project / expanded;
}

QString ProjectCredentialSettings::status(const AgentCredentialSource &source, const CredentialDetection &detected,
                                          const fs::path &project, const fs::path &home)
{
    bool found = true;
    if (source.kind == Kind::envFile)
        found = !missingEnvFiles({source}, project, home).contains(source.value.value_or(""));
    return status(source, detected, found);
}

std::set<std::string> ProjectCredentialSettings::missingEnvFiles(const Sources &list, const fs::path &project,
                                                                 const fs::path &home)
{
    std::set<std::string> missing;
    for (const AgentCredentialSource &source : list) {
        if (source.kind != Kind::envFile)
            continue;
        const std::string stored = source.value.value_or("");
        std::error_code error;
        if (!fs::exists(resolvedEnvPath(stored, project, home), error))
            missing.insert(stored);
    }
    return missing;
}

QString ProjectCredentialSettings::status(const AgentCredentialSource &source, const CredentialDetection &detected,
                                          bool envFileFound)
{
    const QString value = credentialsText(source.value.value_or(""));
    switch (source.kind) {
    case Kind::keyhold:
        if (!detected.keyhold.installed())
            return QStringLiteral("Not installed");
        if (detected.keyholdAuthorised == true)
            return QStringLiteral("Ready \u00b7 this folder is authorised");
        return QStringLiteral("This folder is not authorised yet");
    case Kind::onePassword:
        if (detected.onePasswordMCP)
            return QStringLiteral("Ready \u00b7 1password-mcp");
        if (detected.onePasswordApp)
            return QStringLiteral("Turn on Settings \u203a Developer \u203a Integrate with MCP clients in 1Password");
        return QStringLiteral("1Password is not installed");
    case Kind::envFile:
        return envFileFound ? value : value + QStringLiteral(" \u00b7 not found");
    case Kind::awsProfile: {
        const auto &profiles = detected.awsProfiles;
        const bool found = std::find(profiles.begin(), profiles.end(), source.value.value_or("")) != profiles.end();
        return found ? value : value + QStringLiteral(" \u00b7 not in ~/.aws");
    }
    }
    return value;
}

void ProjectCredentialSettings::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!event->spontaneous())
        read();
}

void ProjectCredentialSettings::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        rebuild();
}

QWidget *ProjectCredentialSettings::fixControl(const AgentCredentialSource &source)
{
    if (source.kind == Kind::keyhold && m_detected.keyhold.installed() && m_detected.keyholdAuthorised != true) {
        auto *authorise = credentialsSmallButton(QStringLiteral("Authorise"));
        authorise->setToolTip(QStringLiteral("Opens Keyhold; add the project folder under Folders"));
        connect(authorise, &QPushButton::clicked, this, [this] {
            if (m_detected.keyhold.installed() && m_actions.openApplication)
                m_actions.openApplication(installedApplication(m_detected.keyhold));
        });
        return authorise;
    }
    if (source.kind == Kind::keyhold && !m_detected.keyhold.installed()) {
        auto *download = credentialsSmallButton(QStringLiteral("Download"));
        download->setFlat(true);
        download->setCursor(Qt::PointingHandCursor);
        connect(download, &QPushButton::clicked, this, [this] {
            if (m_actions.openLink)
                m_actions.openLink(QUrl(credentialsText(AddOn::keyhold().downloadURL)));
        });
        return download;
    }
    if (source.kind == Kind::onePassword && !m_detected.onePasswordMCP && m_detected.onePasswordApp) {
        auto *open = credentialsSmallButton(QStringLiteral("Open 1Password"));
        connect(open, &QPushButton::clicked, this, [this] {
            const ApplicationCatalog *catalog = m_model.services().applications;
            if (!m_detected.onePasswordApp || !m_actions.openApplication)
                return;
            std::optional<InstalledApplication> application;
            if (catalog)
                application = catalog->describe(*m_detected.onePasswordApp);
            m_actions.openApplication(
                application.value_or(InstalledApplication{*m_detected.onePasswordApp, *m_detected.onePasswordApp,
                                                          std::nullopt, {}}));
        });
        return open;
    }
    return nullptr;
}

QWidget *ProjectCredentialSettings::chosenRow(const AgentCredentialSource &source, std::size_t index)
{
    auto *holder = new QWidget;
    QHBoxLayout *line = credentialsLine(holder, 8);
    const bool found = !m_missingEnvFiles.contains(source.value.value_or(""));
    line->addWidget(new SettingsValue(status(source, m_detected, found)), 1, Qt::AlignVCenter);
    if (QWidget *fix = fixControl(source))
        line->addWidget(fix, 0, Qt::AlignVCenter);
    QToolButton *up = credentialsSymbolButton(QStringLiteral("chevron.up"), QStringLiteral("Look here earlier"),
                                              palette());
    up->setEnabled(index > 0);
    connect(up, &QToolButton::clicked, this, [this, index] { move(index, -1); });
    QToolButton *drop = credentialsSymbolButton(QStringLiteral("minus.circle"), QStringLiteral("Remove"), palette());
    connect(drop, &QToolButton::clicked, this, [this, source] { remove(source); });
    line->addWidget(up, 0, Qt::AlignVCenter);
    line->addWidget(drop, 0, Qt::AlignVCenter);
    holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto *row = new SettingsRow(credentialsText(AgentCredentialSource::label(source.kind)), holder);
    row->setObjectName(QStringLiteral("source ") + credentialsText(source.id()));
    return row;
}

QWidget *ProjectCredentialSettings::addRow()
{
    auto *holder = new QWidget;
    QHBoxLayout *line = credentialsLine(holder, 6);
    QPushButton *envFile = credentialsSmallButton(QStringLiteral("Env file\u2026"));
    connect(envFile, &QPushButton::clicked, this, &ProjectCredentialSettings::chooseEnvFile);
    line->addWidget(envFile, 0, Qt::AlignVCenter);
    line->addWidget(m_profile, 0, Qt::AlignVCenter);
    m_profile->show();
    if (!credentialsHolds(m_chosen, Kind::onePassword)) {
        QPushButton *onePassword = credentialsSmallButton(QStringLiteral("1Password"));
        connect(onePassword, &QPushButton::clicked, this, [this] { add({Kind::onePassword, std::nullopt}); });
        line->addWidget(onePassword, 0, Qt::AlignVCenter);
    }
    if (!credentialsHolds(m_chosen, Kind::keyhold)) {
        QPushButton *keyhold = credentialsSmallButton(QStringLiteral("Keyhold"));
        connect(keyhold, &QPushButton::clicked, this, [this] { add({Kind::keyhold, std::nullopt}); });
        line->addWidget(keyhold, 0, Qt::AlignVCenter);
    }
    return new SettingsRow(QStringLiteral("Add"), holder);
}

void ProjectCredentialSettings::rebuild()
{
    const bool typing = m_profile->hasFocus();
    // Drawn anew as every read and write lands: the keyboard stays at its
    // place in the group rather than going on to the group below.
    const std::optional<FocusPlace> focused = m_group && !typing ? focusedPlace(*m_group) : std::nullopt;
    m_profile->setParent(nullptr);
    // Later: the press that asked for this may come from inside it.
    if (m_group) {
        m_group->hide();
        m_group->setParent(nullptr);
        m_group->deleteLater();
    }
    m_group = new SettingsGroup(
        QStringLiteral("Agent credentials"),
        QStringLiteral("Where agents find the access they use to build and operate this project's services: cloud "
                       "accounts, auth tenants, deploy tokens. Not the app's own secrets, and never in the "
                       "repository. Agents look in this order."),
        std::nullopt, this);
    m_column->addWidget(m_group);
    if (m_error) {
        auto *sentence = new QLabel(*m_error);
        sentence->setObjectName(QStringLiteral("credentialsError"));
        sentence->setWordWrap(true);
        sentence->setTextInteractionFlags(Qt::TextSelectableByMouse);
        sentence->setFont(QuorlTheme::font(12));
        QPalette colours = sentence->palette();
        colours.setColor(QPalette::WindowText, LifecycleStyle::destructive.in(palette()));
        sentence->setPalette(colours);
        m_group->addRow(sentence);
    }
    if (m_chosen && !m_chosen->empty()) {
        for (std::size_t index = 0; index < m_chosen->size(); ++index)
            m_group->addRow(chosenRow((*m_chosen)[index], index));
    } else {
        m_group->addRow(SettingsRow::value(
            QStringLiteral("Chosen"), m_chosen ? QStringLiteral("None")
                                               : QStringLiteral("None yet \u00b7 conversations get Keyhold when it "
                                                                "is installed")));
    }
    const Sources suggested = m_detected.suggestions(m_chosen.value_or(Sources{}));
    if (!suggested.empty()) {
        auto *holder = new QWidget;
        QHBoxLayout *line = credentialsLine(holder, 6);
        line->addStretch(1);
        for (const AgentCredentialSource &source : suggested) {
            QPushButton *button = credentialsSmallButton(QStringLiteral("+ ") + credentialsText(source.label()));
            connect(button, &QPushButton::clicked, this, [this, source] { add(source); });
            line->addWidget(button, 0, Qt::AlignVCenter);
        }
        m_group->addRow(new SettingsRow(QStringLiteral("On this computer"), holder));
    }
    m_group->addRow(addRow());
    if (typing)
        m_profile->setFocus();
    else if (focused)
        focusAtPlace(*m_group, *focused);
}

} // namespace quorl
