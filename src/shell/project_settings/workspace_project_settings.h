#pragma once

#include "app/project_setup_state.h"
#include "app/setup_refresh_chain.h"
#include "project/project_queue_settings.h"
#include "project/project_sheet_model.h"
#include "shell/project_settings/project_credential_settings.h"

#include <QPointer>
#include <QSize>
#include <QWidget>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace quorl {

class AppModel;
class Clock;
class NotificationHub;
class ProjectIdentitySettings;
class ProjectQueueGroups;
class ProjectScopesBlock;
class SceneRegistry;
class SettingsValue;

// The Project settings page, the whole of a project's settings window: its
// identity, the checkout and its branch, where worktrees go, the disk floor
// and tonight's start time, the agents' credential sources, its scopes, and
// what the README and CLAUDE.md hold. The settings file is read when the page comes
// on screen and when the project changes; it, the README and the branch are
// read off the main thread, and the settings file is written there too,
// its reads and writes one after another in the order asked.
class WorkspaceProjectSettings final : public QWidget {
    Q_OBJECT
public:
    struct Services {
        Clock &clock;
        NotificationHub &hub;
        SceneRegistry *scenes = nullptr;
        // None takes the standard ones of the session.
        std::optional<ProjectCredentialSettings::Actions> credentials;
    };

    static constexpr QSize minimumWindowSize{760, 520};
    static constexpr QSize defaultWindowSize{1080, 720};

    WorkspaceProjectSettings(AppModel &model, Services services, QWidget *parent = nullptr);
    ~WorkspaceProjectSettings() override;

    // The read pass: the identity with the queue settings, the README and
    // the branch, each read off the main thread.
    void readSettings();
    void readReadme();
    // Writes the queue fields that changed once the writes before it ended,
    // unless the page moved to another project meanwhile.
    void saveQueue();
    // Whether a read or a write of the settings file is on its way.
    bool busy() const { return m_fileWork.isActive(); }
    // The project whose settings the page shows.
    const std::optional<std::filesystem::path> &shownProject() const { return m_project; }

    const std::optional<QString> &error() const { return m_error; }
    // Why the settings file could not be read; only a successful read of it
    // clears it, and while it stands the queue fields cannot be saved.
    const std::optional<QString> &settingsError() const { return m_settingsError; }
    const std::optional<ProjectQueueSettings> &settings() const { return m_settings; }
    const std::optional<std::string> &branch() const { return m_branch; }
    const QString &readme() const { return m_readme; }
    const QString &foundation() const { return m_foundation; }
    ProjectQueueGroups *queue() const { return m_queue; }
    ProjectIdentitySettings *identity() const { return m_identityView; }
    ProjectSheetModel *identityModel() const { return m_identity.get(); }
    ProjectCredentialSettings *credentials() const { return m_credentials; }
    ProjectScopesBlock *scopes() const { return m_scopes; }
    // The body, none while the page shows only an issue.
    QWidget *body() const;
    QLabel *issue() const { return m_issue; }

    // Sets the README summary and the foundation line, as a read would.
    void setReadmeFacts(std::optional<std::string> summary, std::string foundation,
                        std::optional<std::string> failure);
    void setBranch(std::optional<std::string> branch);
    // Shows what a read of the queue settings gave: the settings, or why
    // the file could not be read.
    void setQueueSettings(std::optional<ProjectQueueSettings> settings, std::optional<std::string> failure);
    // Makes the identity from the profile a read of `project` gave, unless
    // the page has one or shows another project by now.
    void setIdentity(const std::filesystem::path &project, ProjectSheetModel::Read read);
    // Shows the end of a save of the queue settings: the settings read
    // back, or why they could not be written.
    void queueSaved(std::optional<ProjectQueueSettings> saved, std::optional<std::string> failure);

Q_SIGNALS:
    // After each README read, each branch read and each read of the queue
    // settings has ended.
    void readmeRead();
    void branchRead();
    void settingsRead();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void follow();
    void present();
    void identitySaved();
    void showErrors();
    void rebuildIdentity();
    QWidget *readmeGroup();
    QWidget *claudeGroup();

    QPointer<AppModel> m_model;
    Services m_services;
    std::optional<std::filesystem::path> m_project;
    std::optional<ProjectSetupState> m_setup;
    std::optional<ProjectQueueSettings> m_settings;
    std::optional<QString> m_error;
    std::optional<QString> m_settingsError;
    std::optional<std::string> m_branch;
    QString m_readme;
    QString m_foundation;
    std::unique_ptr<ProjectSheetModel> m_identity;
    // Only the newest read of each kind is taken.
    std::shared_ptr<int> m_readmeReads = std::make_shared<int>(0);
    std::shared_ptr<int> m_branchReads = std::make_shared<int>(0);
    std::shared_ptr<int> m_settingsReads = std::make_shared<int>(0);
    // The settings file's reads and writes, one after another.
    SetupRefreshChain m_fileWork;

    QVBoxLayout *m_frame;
    QLabel *m_issue = nullptr;
    QWidget *m_issueLine = nullptr;
    QScrollArea *m_scroll;
    QVBoxLayout *m_body;
    QLabel *m_settingsErrorLine;
    QLabel *m_errorLine;
    QWidget *m_identityHolder;
    ProjectIdentitySettings *m_identityView = nullptr;
    ProjectQueueGroups *m_queue;
    QWidget *m_credentialsHolder;
    ProjectCredentialSettings *m_credentials = nullptr;
    ProjectScopesBlock *m_scopes;
    SettingsValue *m_readmeValue = nullptr;
    SettingsValue *m_foundationValue = nullptr;
};

// Declares the "project-settings" window group: one window per project,
// for the open session of that project.
void declareProjectSettingsScene(SceneRegistry &scenes, AppModel &root, WorkspaceProjectSettings::Services services);

} // namespace quorl
