#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QIcon>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

class QHBoxLayout;
class QMenu;

namespace quorl {

class AppModel;
struct AppServices;
class ClaudeAccountIndicator;
class EnvironmentsItem;
class SceneRegistry;
class StatusBarIconButton;
class WorkspaceActivityObserver;
class ProjectNameButton;
class ProjectManagerLauncher;
class RegistryAccount;
class RegistryAccountButton;
struct RegistryUser;

// The strip along the bottom of a project window: the project's name with
// its menu, the ways to open the project elsewhere, its environments, and
// at the right the Claude and registry accounts in use and the help,
// settings and project-manager buttons. It loads nothing of the project;
// its own lookups are where Visual Studio Code is installed (when the bar
// is made and whenever the application becomes active) and the one restore
// of the registry sign-in when the bar first shows.
class WorkspaceStatusBar final : public QWidget {
    Q_OBJECT

public:
    using EditorLookup = std::function<std::optional<std::filesystem::path>()>;
    // How the bar opens the project elsewhere; an action left empty does
    // nothing.
    struct ProjectActions {
        std::function<void()> reveal;
        std::function<void()> openInEditor;
    };

    static constexpr double barHeight = 28.8;
    static constexpr const char *noProject = "No project open";

    // `scenes` opens the windows the bar leads to; `findEditor` defaults to
    // findVSCode().
    WorkspaceStatusBar(AppModel &model, SceneRegistry *scenes, ProjectActions actions, EditorLookup findEditor = {},
                       QWidget *parent = nullptr);
    ~WorkspaceStatusBar() override;

    // Visual Studio Code's program, as opening the project in it finds it;
    // none when it is not installed.
    static std::optional<std::filesystem::path> findVSCode(const AppServices &services);

    // The name the bar gives the project, and the project button's tooltip.
    static QString projectTitle(const AppModel &model);
    static QString projectHelp(const AppModel &model);

    // The registry account's label: the lead ("Quorl:" or "Quorl test
    // registry:") and who is signed in, and its tooltip.
    static QString registryLead(bool usingTest);
    static QString registryName(const std::optional<RegistryUser> &user);
    static QString registryHelp(bool usingTest);

    // The registry sign-in the bar shows and restores; none shows "Sign in".
    void setRegistryAccount(RegistryAccount *account);
    RegistryAccountButton *registryButton() const { return m_registry; }
    QAbstractButton *helpButton() const;
    QAbstractButton *settingsButton() const;

    void setColours(const QColor &background, const QColor &foreground);
    // The project's environments and their disk, from the project overview.
    void setEnvironments(int count, std::int64_t diskKB);
    EnvironmentsItem *environmentsItem() const { return m_environments; }
    // Opens the "environments" window for the project, once that window
    // exists; nothing without a project.
    void openEnvironments();
    // Opens the project's "project-settings" window, once that window
    // exists; nothing without a project.
    void openProjectSettings();
    const std::optional<std::filesystem::path> &vscode() const { return m_vscode; }
    // The project button's menu as it is now; the caller owns it.
    QMenu *projectMenu(QWidget *parent);
    // The open-elsewhere buttons now shown, left to right.
    std::vector<QWidget *> openElsewhereButtons() const;
    QWidget *openElsewhere() const { return m_openElsewhere; }
    QWidget *projectButton() const;
    ClaudeAccountIndicator *claudeAccount() const { return m_claude; }
    ProjectManagerLauncher *projectManagerLauncher() const { return m_launcher; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void openScene(const char *identifier);
    void lookForEditor();
    void showProjectMenu(const QPoint &position);

    QPointer<AppModel> m_model;
    QPointer<SceneRegistry> m_scenes;
    ProjectActions m_actions;
    EditorLookup m_findEditor;
    std::optional<std::filesystem::path> m_vscode;
    WorkspaceActivityObserver *m_activity;
    QColor m_background;
    QColor m_foreground;
    ProjectNameButton *m_project;
    QWidget *m_openElsewhere;
    StatusBarIconButton *m_settings;
    StatusBarIconButton *m_folder;
    StatusBarIconButton *m_editor;
    EnvironmentsItem *m_environments;
    int m_environmentCount = 0;
    std::int64_t m_environmentDiskKB = 0;
    ClaudeAccountIndicator *m_claude;
    QPointer<RegistryAccount> m_account;
    bool m_restoreStarted = false;
    RegistryAccountButton *m_registry;
    QWidget *m_registrySeparator = nullptr;
    StatusBarIconButton *m_help;
    StatusBarIconButton *m_appSettings;
    ProjectManagerLauncher *m_launcher;
};

// Who is signed in at the registry: the lead in the text colour at 65 %, or
// orange on the test registry, then the e-mail, name or "Sign in".
class RegistryAccountButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit RegistryAccountButton(QWidget *parent);

    // `foreground` is the bar's text colour, `background` its fill.
    void show(const QString &lead, const QString &name, bool usingTest, const QColor &foreground,
              const QColor &background);
    // The lead's colour: the test service's orange, or the text colour
    // faded no further than reads on the fill.
    QColor leadColour() const;
    const QString &lead() const { return m_lead; }
    const QString &name() const { return m_name; }
    bool usingTest() const { return m_usingTest; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_lead;
    QString m_name;
    bool m_usingTest = false;
    QColor m_foreground;
    QColor m_background;
};

} // namespace quorl
