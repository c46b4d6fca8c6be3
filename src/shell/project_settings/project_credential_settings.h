#pragma once

#include "app/credential_detection.h"
#include "app/setup_refresh_chain.h"
#include "project/agent_credential_source.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QLineEdit;
class QUrl;
class QVBoxLayout;

namespace quorl {

class AppModel;
class SettingsGroup;
struct InstalledApplication;

// The "Agent credentials" group of a project's settings: the chosen sources
// in the order agents look, each with whether it is ready here and what
// makes it ready, what this computer offers that is not chosen, and the
// ways to add one. Detection runs off the main thread each time the group
// is shown, the project changes or the application becomes active; the list
// is read and written through the one writer of the settings file, off the
// main thread and one after another, and every successful save starts the
// rewrite of the project's knowledge files.
class ProjectCredentialSettings final : public QWidget {
    Q_OBJECT
public:
    using Sources = std::vector<AgentCredentialSource>;

    struct Actions {
        std::function<void(const QUrl &)> openLink;
        std::function<void(const InstalledApplication &)> openApplication;
        // The env file the person picked, none when cancelled.
        std::function<std::optional<std::filesystem::path>(const std::filesystem::path &project)> chooseEnvFile;
        // Started after every successful save, not awaited.
        std::function<void(const std::filesystem::path &project)> rewriteKnowledge;
    };

    // Opens through the model's catalogue and the desktop, chooses with a
    // file dialog that shows hidden files.
    static Actions standardActions(AppModel &model);

    ProjectCredentialSettings(AppModel &model, std::filesystem::path project, Actions actions,
                              QWidget *parent = nullptr);

    void setProject(std::filesystem::path project);
    // Detection, then the list.
    void read();

    // Each change applies to the list as the changes before it left it,
    // once they are written, and goes to the project whose list the group
    // showed when it was asked for.
    void save(const Sources &list);
    void add(const AgentCredentialSource &source);
    void remove(const AgentCredentialSource &source);
    void move(std::size_t index, int offset);
    void addProfile();
    void chooseEnvFile();

    const std::optional<Sources> &chosen() const { return m_chosen; }
    const CredentialDetection &detected() const { return m_detected; }
    const std::optional<QString> &error() const { return m_error; }
    // Whether a read of the list or a change of it is on its way.
    bool busy() const { return m_fileWork.isActive(); }
    QLineEdit *profileField() const { return m_profile; }
    SettingsGroup *group() const { return m_group; }
    // Takes a detection as if it had just been made (the screens give one).
    void setDetected(CredentialDetection detected);

    // How a chosen env file is stored: relative inside the project, with a
    // tilde inside the home folder, else absolute.
    static std::string storedEnvPath(const std::filesystem::path &file, const std::filesystem::path &project,
                                     const std::filesystem::path &home);
    // Where a stored env path points, for its status.
    static std::filesystem::path resolvedEnvPath(const std::string &stored, const std::filesystem::path &project,
                                                 const std::filesystem::path &home);
    static QString status(const AgentCredentialSource &source, const CredentialDetection &detected,
                          const std::filesystem::path &project, const std::filesystem::path &home);
    // The same with an env file's existence already looked up, so a redraw
    // touches no file.
    static QString status(const AgentCredentialSource &source, const CredentialDetection &detected,
                          bool envFileFound);
    // The stored paths of the list's env files that point at no file; any
    // thread may look.
    static std::set<std::string> missingEnvFiles(const Sources &list, const std::filesystem::path &project,
                                                 const std::filesystem::path &home);

Q_SIGNALS:
    // After each read has taken its detection and the list.
    void readFinished();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Given the list as it stands, the list to write; none writes nothing.
    using Change = std::function<std::optional<Sources>(const Sources &)>;
    // The detection, when given places to look, and the list.
    static QCoro::Task<void> listRead(QPointer<ProjectCredentialSettings> settings,
                                      std::optional<CredentialDetection::Places> places, std::filesystem::path project,
                                      std::filesystem::path home, int reading, std::shared_ptr<int> newest);
    static QCoro::Task<void> listWrite(QPointer<ProjectCredentialSettings> settings, std::filesystem::path project,
                                       std::filesystem::path home, std::optional<Sources> seen, Change change,
                                       std::function<void()> written);
    void loadList();
    // `written` follows a change written, or one that had nothing to write.
    void change(Change change, std::function<void()> written = {});
    void add(const AgentCredentialSource &source, std::function<void()> written);
    void rebuild();
    QWidget *chosenRow(const AgentCredentialSource &source, std::size_t index);
    QWidget *fixControl(const AgentCredentialSource &source);
    QWidget *addRow();

    AppModel &m_model;
    std::filesystem::path m_project;
    Actions m_actions;
    std::optional<Sources> m_chosen;
    // The project whose list `m_chosen` is, none before its first read:
    // a change applies only to the list of its own project.
    std::optional<std::filesystem::path> m_listProject;
    // The env files of `m_chosen` that were not there when the list was
    // last read or written, looked for off the main thread in the list's
    // own project.
    std::set<std::string> m_missingEnvFiles;
    CredentialDetection m_detected;
    std::optional<QString> m_error;
    // The number of the newest read; only its detection is taken.
    std::shared_ptr<int> m_reading = std::make_shared<int>(0);
    // The list's reads and writes, one after another in the order asked.
    SetupRefreshChain m_fileWork;
    QVBoxLayout *m_column;
    SettingsGroup *m_group = nullptr;
    // Kept across rebuilds, so its text and focus stay.
    QLineEdit *m_profile;
};

} // namespace quorl
