#pragma once

#include "migration/quorl2_migration.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <QSize>
#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorl {

class AppModel;
class ProjectStore;
class SceneRegistry;

// What the migration assistant shows, the first that applies: the issue,
// the report, the reading, nothing to migrate, or the survey.
struct MigrationAssistantState {
    QString projectLine;
    std::optional<Quorl2Migration::Survey> survey;
    std::optional<Quorl2Migration::Report> report;
    std::optional<std::string> issue;
    bool checked = false;
    bool running = false;
    // A record is open and the survey was read for it and this project.
    bool canMigrate = false;
};

// The assistant's page drawn from its state; its two buttons call back.
class MigrationAssistantView final : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> migrate;
        std::function<void()> checkAgain;
    };

    explicit MigrationAssistantView(Actions actions, QWidget *parent = nullptr);
    void present(const MigrationAssistantState &state);

    QString projectLine() const;
    // None unless a survey shows.
    QPushButton *migrateButton() const { return m_migrate; }
    // None unless a report shows.
    QPushButton *checkAgainButton() const { return m_checkAgain; }
    QWidget *content() const { return m_content; }

private:
    QWidget *surveyContent(const MigrationAssistantState &state);
    QWidget *reportContent(const Quorl2Migration::Report &report);

    Actions m_actions;
    QLabel *m_projectLine = nullptr;
    QVBoxLayout *m_column = nullptr;
    QWidget *m_content = nullptr;
    QPushButton *m_migrate = nullptr;
    QPushButton *m_checkAgain = nullptr;
};

// Moves a project of the older release into its record: reads the survey
// away from the main thread, shows what it found and what to settle first,
// runs the migration when asked and shows the report. A survey is held only
// for the project folder and record it was read for, and is dropped on a
// change of either, on "Check again" and once a report shows, so no stale
// survey can be migrated.
class MigrationAssistantWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr QSize defaultWindowSize{720, 560};
    static constexpr QSize minimumWindowSize{620, 440};
    static constexpr const char *sceneId = "migration-assistant";

    explicit MigrationAssistantWindow(AppModel &model, QWidget *parent = nullptr);

    const std::optional<Quorl2Migration::Survey> &survey() const { return m_survey; }
    const std::optional<Quorl2Migration::Report> &report() const { return m_report; }
    const std::optional<std::string> &issue() const { return m_issue; }
    bool checked() const { return m_checked; }
    bool running() const { return m_running; }
    MigrationAssistantView &view() const { return *m_view; }

    void checkAgain();
    QCoro::Task<void> start();

private:
    // The wait of start: it reaches the window only through `self`.
    static QCoro::Task<void> migrate(QPointer<MigrationAssistantWindow> self);
    void follow();
    void read();
    void rebuild();
    bool surveyIsCurrent() const;

    QPointer<AppModel> m_model;
    std::optional<std::filesystem::path> m_project;
    const ProjectStore *m_record = nullptr;
    std::optional<Quorl2Migration::Survey> m_survey;
    std::optional<Quorl2Migration::Report> m_report;
    std::optional<std::string> m_issue;
    std::optional<std::string> m_projectName;
    bool m_checked = false;
    bool m_running = false;
    // Only the newest reading lands.
    std::uint64_t m_reading = 0;
    MigrationAssistantView *m_view;
};

// The window group "migration-assistant", one window per project folder.
void declareMigrationAssistantScene(SceneRegistry &scenes, AppModel &root);
// Opens, or brings forward, the session's window.
void openMigrationAssistant(SceneRegistry &scenes, AppModel &session);

} // namespace quorl
