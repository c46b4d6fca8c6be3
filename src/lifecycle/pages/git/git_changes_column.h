#pragma once

#include "workspace/workspace_git_model.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <set>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace quorl {

// The left column of the Git page: the working tree's changes in one group
// per file group of the application's own and "Other changes", with the
// boxes that choose what to commit, and the composer with the message and
// "Review & commit…". It keeps no state: the choice and the message live
// in the model. Main thread only.
class GitChangesColumn final : public QWidget {
    Q_OBJECT

public:
    // `review` opens the change sheet of one change.
    GitChangesColumn(std::shared_ptr<WorkspaceGitModel> model, std::function<void(WorkspaceGit::Change)> review,
                     QWidget *parent = nullptr);
    ~GitChangesColumn() override;

    // "1 file selected", "3 files selected".
    static QString selectedCount(std::size_t files);

    // Draws the snapshot's changes again and follows the model's choice.
    void redraw();
    QPushButton &reviewButton() const { return *m_reviewButton; }
    QPlainTextEdit &messageEditor() const { return *m_editor; }
    bool reviewOffered() const;
    void startReview();

private:
    // What the list was last drawn from.
    struct Drawn {
        std::optional<WorkspaceGit::Snapshot> snapshot;
        std::set<std::string> selected;
        bool busy = false;
        friend bool operator==(const Drawn &, const Drawn &) = default;
    };

    void redrawList();
    void addGroup(const QString &title, const std::vector<WorkspaceGit::Change> &changes);

    std::shared_ptr<WorkspaceGitModel> m_model;
    std::function<void(WorkspaceGit::Change)> m_review;
    QVBoxLayout *m_list;
    QLabel *m_count;
    QPlainTextEdit *m_editor;
    QPushButton *m_reviewButton;
    std::optional<Drawn> m_drawn;
};

} // namespace quorl
