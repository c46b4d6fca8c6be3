#pragma once

#include "lifecycle/pages/git/git_view_parts.h"
#include "lifecycle/pages/git/git_view_services.h"
#include "workspace/workspace_git_model.h"

#include <QPointer>
#include <QTimeZone>

#include <optional>

class QDialog;
class QVBoxLayout;

namespace quorl {

class GitPatchView;

// One commit of a history as a card: subject, author, date, refs and short
// id; expanded, also the body, the full id with "Copy ID" and the files the
// commit changed, each opening its patch. A long subject is cut short after
// a few lines, a long body after 10,000 characters, with a note saying so. Every expansion loads the files
// again; until the answer comes the last list or error stays. The header is
// a list item named by the subject and byline, and Return or Space expands
// it as a click does. Main thread.
class GitCommitRow final : public GitViewParts::RoundedFill {
    Q_OBJECT

public:
    GitCommitRow(std::filesystem::path root, WorkspaceGit::Commit commit, WorkspaceGitModel::Operations git,
                 Clock &clock, QWidget *parent = nullptr);
    ~GitCommitRow() override;

    // The author date as the other pages write dates, "1 May 08:30" in the
    // zone; git's text as it came when it is not an ISO 8601 date.
    static std::string dateText(const std::string &iso, const QTimeZone &zone = QTimeZone::systemTimeZone());
    // Follows the shown start of a body longer than 10,000 characters.
    static const char *const bodyCutNote;

    const WorkspaceGit::Commit &commit() const { return m_commit; }
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    const std::optional<std::vector<WorkspaceGit::CommitFile>> &files() const { return m_files; }
    const std::optional<std::string> &error() const { return m_error; }
    void copyID();
    void openPatch(const WorkspaceGit::CommitFile &file);
    GitPatchView *patchSheet() const;

private:
    void load();
    void redraw();
    // A row for each file, each opening its patch, shown with the list.
    QWidget *fileRows(const std::vector<WorkspaceGit::CommitFile> &files);

    std::filesystem::path m_root;
    WorkspaceGit::Commit m_commit;
    WorkspaceGitModel::Operations m_git;
    Clock &m_clock;
    bool m_expanded = false;
    std::optional<std::vector<WorkspaceGit::CommitFile>> m_files;
    std::optional<std::string> m_error;
    QPointer<QDialog> m_sheet;
    QVBoxLayout *m_details = nullptr;
    QPointer<QWidget> m_header;
};

} // namespace quorl
