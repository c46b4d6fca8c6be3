#pragma once

#include "project/project_queue_settings.h"

#include <QWidget>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;

namespace quorl {

class SettingsValue;

// The "Checkout", "Worktrees" and "Tonight" groups of a project's settings:
// where the checkout lives and its branch, where story worktrees go, the
// disk floor and tonight's start time. Typing changes only the draft; the
// page saves it when a field is left or Return is pressed.
class ProjectQueueGroups final : public QWidget {
    Q_OBJECT
public:
    enum class Field { worktreeDirectory, diskFloor, tonight };

    explicit ProjectQueueGroups(std::filesystem::path home, QWidget *parent = nullptr);
    ~ProjectQueueGroups() override;

    // The fields show the draft; with a reason they are read-only and say
    // why.
    void present(const std::optional<std::filesystem::path> &project, const ProjectQueueSettings &draft,
                 const std::optional<std::string> &branch, const std::optional<QString> &readOnly);
    const ProjectQueueSettings &draft() const { return m_draft; }
    // The settings `read` afresh, with the value of the field being typed
    // in as the person changed it from `before`, the settings read last.
    ProjectQueueSettings keepingTyped(ProjectQueueSettings read, const ProjectQueueSettings &before) const;
    QLineEdit *field(Field field) const;
    QString branchText() const;
    QString folderText() const;

    // The number characters of what was typed, read as a whole number;
    // none when nothing is left or it does not read.
    static std::optional<std::int64_t> filteredNumber(const QString &typed);
    // The folder with the home folder shown as "~".
    static QString shownFolder(const std::optional<std::filesystem::path> &project, const std::filesystem::path &home);

Q_SIGNALS:
    void saveRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showDraft();
    void recolour();

    std::filesystem::path m_home;
    ProjectQueueSettings m_draft;
    SettingsValue *m_folder;
    SettingsValue *m_branch;
    QLineEdit *m_worktrees;
    QLineEdit *m_diskFloor;
    QLineEdit *m_tonight;
    // Why the fields cannot be saved, while they cannot.
    QLabel *m_readOnly;
    QList<QLabel *> m_secondary;
};

} // namespace quorl
