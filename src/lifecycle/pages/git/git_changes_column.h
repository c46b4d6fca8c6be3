#pragma once

#include "lifecycle/models/git_change_list.h"
#include "widgets/layout/lazy_extents.h"
#include "workspace/workspace_git_model.h"

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <cstdint>
#include <set>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace quorl {

class LazyColumn;

// The left column of the Git page: the working tree's changes in one group
// per file group of the application's own and "Other changes", with the
// boxes that choose what to commit, and the composer with the message and
// "Review & commit…". It keeps no state: the choice and the message live
// in the model. Only the rows near the visible part are made, and the list
// of a big tree is worked out off the main thread, so a tree with a hundred
// thousand changes opens and closes within a frame. Main thread only.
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
    LazyColumn &list() const { return *m_list; }
    bool reviewOffered() const;
    void startReview();

private:
    // The heights rows not made yet count with: a group's header (also of
    // the ignored and clean lines) and a one-line change.
    struct Heights {
        int group = 0;
        int change = 0;
    };

    bool reviewOffered(const std::set<std::string> &selected, const std::string &message) const;
    void redrawList();
    // Safe on any thread: a big list's are worked out with it.
    static LazyExtents extents(const GitChangeList &list, Heights heights);
    void show(std::shared_ptr<const GitChangeList> shown, LazyExtents extents);
    QWidget *makeRow(const std::shared_ptr<const GitChangeList> &shown, const GitChangeList::Row &row) const;
    QWidget *makeGroup(const std::shared_ptr<const GitChangeList> &shown, std::size_t index) const;
    QWidget *makeChange(const GitChangeList &shown, const WorkspaceGit::Change &change) const;

    std::shared_ptr<WorkspaceGitModel> m_model;
    std::function<void(WorkspaceGit::Change)> m_review;
    LazyColumn *m_list;
    QLabel *m_count;
    QPlainTextEdit *m_editor;
    QPushButton *m_reviewButton;
    // What the list was last asked to show, made or still being made.
    GitChangeList::Source m_asked;
    std::uint64_t m_generation = 0;
    // Drawn once for every row: a long list would draw the symbol
    // thousands of times.
    QIcon m_reviewIcon;
    Heights m_estimated;
};

} // namespace quorl
