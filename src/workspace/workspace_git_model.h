#pragma once

#include "workspace/workspace_git.h"

#include <QObject>

#include <functional>
#include <memory>

namespace quorl {

class NotificationHub;

// The git state of one project as the Git page shows it: the snapshot, the
// history paged in so far, the person's choice of files and message, the
// prepared review and the last error and notice. Every operation ends its
// failures as a sentence in `error`; nothing is retried. Main thread only.
// Held by shared pointer: an operation under way keeps the model until it
// has written its outcome, also when the page is gone.
class WorkspaceGitModel final : public QObject, public std::enable_shared_from_this<WorkspaceGitModel> {
    Q_OBJECT

public:
    // What the model asks of git: the runner's actor in the program, canned
    // answers where the model's own rules are tested.
    struct Operations {
        std::function<QCoro::Task<WorkspaceGit::Snapshot>(std::filesystem::path)> snapshot;
        std::function<QCoro::Task<std::vector<WorkspaceGit::Commit>>(std::filesystem::path, std::int64_t,
                                                                     std::int64_t)>
            history;
        std::function<QCoro::Task<WorkspaceGit::Review>(std::filesystem::path, std::set<std::string>, std::string)>
            prepare;
        std::function<QCoro::Task<std::string>(WorkspaceGit::Review, std::filesystem::path, std::set<std::string>)>
            commit;
        std::function<QCoro::Task<void>(std::filesystem::path)> initialize;
        // For the page's commit rows and patch sheets.
        std::function<QCoro::Task<std::vector<WorkspaceGit::CommitFile>>(std::filesystem::path, WorkspaceGit::Commit)>
            files;
        std::function<QCoro::Task<std::string>(std::filesystem::path, std::string, std::string)> diff;

        static Operations runner();
    };

    static constexpr std::int64_t pageSize = 50;
    // From this many changes on, the passes over every change of a snapshot
    // run off the main thread: they take longer than a frame.
    static constexpr std::size_t offThreadChanges = 5'000;

    static std::shared_ptr<WorkspaceGitModel> create(std::filesystem::path project, NotificationHub &hub,
                                                     Operations operations = Operations::runner());
    ~WorkspaceGitModel() override;

    // The commits under way in every model of the process; the application
    // does not quit while one is.
    static std::int64_t activeCommits() { return s_activeCommits; }

    const std::filesystem::path &project() const { return m_project; }
    const Operations &operations() const { return m_operations; }
    // Held shared and kept as the same object while refreshes bring an equal
    // one, so a view tells what it drew from by the pointer alone; none
    // before the first refresh.
    const std::shared_ptr<const WorkspaceGit::Snapshot> &snapshot() const { return m_snapshot; }
    const std::vector<WorkspaceGit::Commit> &history() const { return *m_history; }
    // The same commits, held shared in the same way.
    const std::shared_ptr<const std::vector<WorkspaceGit::Commit>> &sharedHistory() const { return m_history; }
    const std::optional<std::set<std::string>> &selection() const { return m_selection; }
    const std::optional<std::string> &typedMessage() const { return m_typedMessage; }
    const std::optional<std::string> &error() const { return m_error; }
    const std::optional<std::string> &notice() const { return m_notice; }
    bool busy() const { return m_busy; }
    bool refreshing() const { return m_refreshing; }
    bool more() const { return m_more; }
    const std::optional<WorkspaceGit::Review> &review() const { return m_review; }

    // The snapshot's changes by file group, worked out with it and held
    // shared in the same way; none before the first refresh.
    const std::shared_ptr<const WorkspaceGit::Grouping> &grouping() const { return m_grouping; }
    // The changed paths in one of the application's own file groups: the
    // files offered for a commit by default. Worked out once per snapshot.
    const std::set<std::string> &quorlPaths() const;
    // The choice (or the default), of the paths still changed. Worked out
    // once for each snapshot and choice: over a hundred thousand changes it
    // is a set of as many paths.
    const std::set<std::string> &selected() const;
    // The same set, held shared: the same object until the snapshot or the
    // choice changes.
    const std::shared_ptr<const std::set<std::string>> &sharedSelected() const;
    // The typed message, else the suggestion for the selected files.
    std::string message() const;

    void setSelection(std::optional<std::set<std::string>> selection);
    void setTypedMessage(std::optional<std::string> message);
    void setError(std::optional<std::string> error);
    void setReview(std::optional<WorkspaceGit::Review> review);

    // `cancelled` tells whether the caller has gone meanwhile; a cancelled
    // refresh stores nothing.
    QCoro::Task<void> refresh(std::function<bool()> cancelled = {});
    QCoro::Task<void> loadMore();
    // Flips a group: a wholly chosen group becomes unchosen, any other
    // wholly chosen; the choice becomes explicit either way.
    void toggle(const std::vector<std::string> &paths);
    QCoro::Task<void> prepare();
    QCoro::Task<void> commit(WorkspaceGit::Review review);
    QCoro::Task<void> initialize();

Q_SIGNALS:
    // After any field changed.
    void changed();

private:
    WorkspaceGitModel(std::filesystem::path project, NotificationHub &hub, Operations operations);

    // What a snapshot gives the model: the snapshot itself, its changes by
    // group, its own files and the message suggested for them.
    struct Reading {
        std::shared_ptr<const WorkspaceGit::Snapshot> snapshot;
        std::shared_ptr<const WorkspaceGit::Grouping> grouping;
        std::shared_ptr<const std::set<std::string>> quorlPaths;
        std::string quorlMessage;
    };

    template<typename T>
    void assign(T &field, T value)
    {
        field = std::move(value);
        Q_EMIT changed();
    }
    // The reading of a fresh snapshot: the one held when it is equal, else
    // the fresh one with its own files.
    static Reading read(const Reading &held, WorkspaceGit::Snapshot fresh);
    static QCoro::Task<Reading> reading(Reading held, WorkspaceGit::Snapshot fresh);
    void keep(Reading reading);
    void keep(std::vector<WorkspaceGit::Commit> history);
    void forgetChoice()
    {
        m_selected.reset();
        m_suggested.reset();
    }

    static std::int64_t s_activeCommits;

    std::filesystem::path m_project;
    NotificationHub &m_hub;
    Operations m_operations;
    std::shared_ptr<const WorkspaceGit::Snapshot> m_snapshot;
    std::shared_ptr<const WorkspaceGit::Grouping> m_grouping;
    std::shared_ptr<const std::set<std::string>> m_quorlPaths;
    std::string m_quorlMessage;
    std::shared_ptr<const std::vector<WorkspaceGit::Commit>> m_history;
    std::optional<std::set<std::string>> m_selection;
    std::optional<std::string> m_typedMessage;
    std::optional<std::string> m_error;
    std::optional<std::string> m_notice;
    bool m_busy = false;
    bool m_refreshing = false;
    bool m_more = true;
    std::optional<WorkspaceGit::Review> m_review;
    // The worked-out choice and the message suggested for it, until the
    // snapshot or the choice changes: every redraw asks for the message,
    // and over a big tree it reads thousands of paths.
    mutable std::shared_ptr<const std::set<std::string>> m_selected;
    mutable std::optional<std::string> m_suggested;
};

} // namespace quorl
