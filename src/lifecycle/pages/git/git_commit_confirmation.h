#pragma once

#include "workspace/workspace_git_model.h"

#include <QDialog>

#include <memory>

class QPushButton;

namespace quorl {

// The 600 × 380 sheet that confirms a prepared review: its message and
// paths, Cancel and Commit. While the model is busy neither button works
// and the sheet cannot be dismissed; the presenter closes it when the
// model's review goes back to none.
class GitCommitConfirmation final : public QDialog {
    Q_OBJECT

public:
    // The note of a window that commits through a model of its own, and
    // the Git page's own wording of it.
    static const char *const windowNote;
    static const char *const pageNote;

    GitCommitConfirmation(std::shared_ptr<WorkspaceGitModel> model, WorkspaceGit::Review review, const char *note,
                          QWidget *parent = nullptr);
    ~GitCommitConfirmation() override;

    const WorkspaceGit::Review &review() const { return m_review; }
    QPushButton &commitButton() const { return *m_commit; }
    QPushButton &cancelButton() const { return *m_cancel; }
    void commit();

    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void redraw();

    std::shared_ptr<WorkspaceGitModel> m_model;
    WorkspaceGit::Review m_review;
    QPushButton *m_cancel;
    QPushButton *m_commit;
};

} // namespace quorl
