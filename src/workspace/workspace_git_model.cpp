#include "workspace/workspace_git_model.h"

#include "core/notification_hub.h"
#include "core/processes/background_work.h"
#include "core/processes/freed_in_background.h"
#include "core/quorl_error.h"
#include "governance/governance_notifications.h"
#include "record/vocabulary/text_trimming.h"

#include <algorithm>

namespace quorl {

namespace fs = std::filesystem;

std::int64_t WorkspaceGitModel::s_activeCommits = 0;

WorkspaceGitModel::Operations WorkspaceGitModel::Operations::runner()
{
    Operations operations;
    operations.snapshot = [](fs::path project) { return WorkspaceGit::shared().snapshot(std::move(project)); };
    operations.history = [](fs::path root, std::int64_t skip, std::int64_t limit) {
        return WorkspaceGit::shared().history(std::move(root), skip, limit, std::nullopt);
    };
    operations.prepare = [](fs::path project, std::set<std::string> selected, std::string message) {
        return WorkspaceGit::shared().prepare(std::move(project), std::move(selected), std::move(message));
    };
    operations.commit = [](WorkspaceGit::Review review, fs::path project, std::set<std::string> selected) {
        return WorkspaceGit::shared().commit(std::move(review), std::move(project), std::move(selected));
    };
    operations.initialize = [](fs::path project) { return WorkspaceGit::shared().initialize(std::move(project)); };
    operations.files = [](fs::path root, WorkspaceGit::Commit commit) {
        return WorkspaceGit::shared().files(std::move(root), std::move(commit));
    };
    operations.diff = [](fs::path root, std::string commit, std::string path) {
        return WorkspaceGit::shared().diff(std::move(root), std::move(commit), std::move(path));
    };
    return operations;
}

std::shared_ptr<WorkspaceGitModel> WorkspaceGitModel::create(fs::path project, NotificationHub &hub,
                                                             Operations operations)
{
    return std::shared_ptr<WorkspaceGitModel>(new WorkspaceGitModel(std::move(project), hub, std::move(operations)));
}

WorkspaceGitModel::WorkspaceGitModel(fs::path project, NotificationHub &hub, Operations operations)
    : m_project(std::move(project)), m_hub(hub), m_operations(std::move(operations)),
      m_quorlPaths(std::make_shared<const std::set<std::string>>()),
      m_history(std::make_shared<const std::vector<WorkspaceGit::Commit>>())
{
}

WorkspaceGitModel::~WorkspaceGitModel() = default;

WorkspaceGitModel::Reading WorkspaceGitModel::read(const Reading &held, WorkspaceGit::Snapshot fresh)
{
    if (held.snapshot && *held.snapshot == fresh)
        return held;
    auto grouping = std::make_shared<const WorkspaceGit::Grouping>(WorkspaceGit::Grouping::of(fresh));
    auto paths = std::make_shared<std::set<std::string>>();
    for (const std::vector<std::size_t> &category : grouping->categories)
        for (const std::size_t index : category)
            paths->insert(fresh.changes[index].path);
    std::string message = WorkspaceGit::message(*paths, fresh);
    return {sharedFreedInBackground(std::move(fresh)), std::move(grouping), std::move(paths), std::move(message)};
}

QCoro::Task<WorkspaceGitModel::Reading> WorkspaceGitModel::reading(Reading held, WorkspaceGit::Snapshot fresh)
{
    // Over a big working tree the comparison and the pass over every change
    // take longer than a frame.
    if (fresh.changes.size() < offThreadChanges)
        co_return read(held, std::move(fresh));
    auto result = std::make_shared<Reading>();
    auto given = std::make_shared<WorkspaceGit::Snapshot>(std::move(fresh));
    auto reading = runInBackground([held, given, result] { *result = read(held, std::move(*given)); });
    co_await std::move(reading);
    co_return std::move(*result);
}

void WorkspaceGitModel::keep(Reading reading)
{
    if (reading.snapshot == m_snapshot)
        return;
    m_snapshot = std::move(reading.snapshot);
    m_grouping = std::move(reading.grouping);
    m_quorlPaths = std::move(reading.quorlPaths);
    m_quorlMessage = std::move(reading.quorlMessage);
    forgetChoice();
}

void WorkspaceGitModel::keep(std::vector<WorkspaceGit::Commit> history)
{
    if (history != *m_history)
        m_history = sharedFreedInBackground(std::move(history));
}

const std::set<std::string> &WorkspaceGitModel::quorlPaths() const
{
    return *m_quorlPaths;
}

const std::set<std::string> &WorkspaceGitModel::selected() const
{
    return *sharedSelected();
}

const std::shared_ptr<const std::set<std::string>> &WorkspaceGitModel::sharedSelected() const
{
    if (m_selected)
        return m_selected;
    // The default choice is made of changed paths already.
    if (!m_selection)
        return m_selected = m_quorlPaths;
    auto chosen = std::make_shared<std::set<std::string>>();
    if (m_snapshot)
        for (const WorkspaceGit::Change &change : m_snapshot->changes)
            if (m_selection->contains(change.path))
                chosen->insert(change.path);
    return m_selected = std::move(chosen);
}

std::string WorkspaceGitModel::message() const
{
    if (m_typedMessage)
        return *m_typedMessage;
    if (!m_snapshot)
        return {};
    // The default choice's was worked out with the snapshot's reading.
    if (!m_selection)
        return m_quorlMessage;
    if (!m_suggested)
        m_suggested = WorkspaceGit::message(selected(), *m_snapshot);
    return *m_suggested;
}

void WorkspaceGitModel::setSelection(std::optional<std::set<std::string>> selection)
{
    forgetChoice();
    assign(m_selection, std::move(selection));
}

void WorkspaceGitModel::setTypedMessage(std::optional<std::string> message)
{
    assign(m_typedMessage, std::move(message));
}

void WorkspaceGitModel::setError(std::optional<std::string> error)
{
    assign(m_error, std::move(error));
}

void WorkspaceGitModel::setReview(std::optional<WorkspaceGit::Review> review)
{
    assign(m_review, std::move(review));
}

QCoro::Task<void> WorkspaceGitModel::refresh(std::function<bool()> cancelled)
{
    if (m_refreshing || m_busy)
        co_return;
    const std::shared_ptr<WorkspaceGitModel> self = shared_from_this();
    const auto isCancelled = [&cancelled] { return cancelled && cancelled(); };
    assign(m_refreshing, true);
    Reading fresh;
    try {
        WorkspaceGit::Snapshot snapshot = co_await m_operations.snapshot(m_project);
        // Started outside the co_await: g++ 12 destroys the temporaries of an
        // awaited expression twice, here the held snapshot's and paths' shares,
        // which then freed what the model still held.
        QCoro::Task<Reading> compared =
            reading({m_snapshot, m_grouping, m_quorlPaths, m_quorlMessage}, std::move(snapshot));
        fresh = co_await std::move(compared);
    } catch (...) {
        m_error = errorDescription(std::current_exception());
        assign(m_refreshing, false);
        co_return;
    }
    const WorkspaceGit::Snapshot &snapshot = *fresh.snapshot;
    if (!snapshot.root) {
        if (!isCancelled()) {
            keep(std::move(fresh));
            keep(std::vector<WorkspaceGit::Commit>());
            m_more = false;
        }
        assign(m_refreshing, false);
        co_return;
    }
    // A refresh reloads everything the person has paged in.
    const std::int64_t size = std::max<std::int64_t>(pageSize, std::int64_t(m_history->size()));
    std::vector<WorkspaceGit::Commit> commits;
    try {
        commits = co_await m_operations.history(*snapshot.root, 0, size);
    } catch (...) {
        m_error = errorDescription(std::current_exception());
        assign(m_refreshing, false);
        co_return;
    }
    if (!isCancelled()) {
        m_more = !commits.empty() && std::int64_t(commits.size()) % pageSize == 0;
        keep(std::move(fresh));
        keep(std::move(commits));
    }
    assign(m_refreshing, false);
}

QCoro::Task<void> WorkspaceGitModel::loadMore()
{
    if (!m_snapshot || !m_snapshot->root || m_busy)
        co_return;
    const std::shared_ptr<WorkspaceGitModel> self = shared_from_this();
    assign(m_busy, true);
    try {
        std::vector<WorkspaceGit::Commit> page =
            co_await m_operations.history(*m_snapshot->root, std::int64_t(m_history->size()), pageSize);
        m_more = std::int64_t(page.size()) == pageSize;
        std::vector<WorkspaceGit::Commit> longer = *m_history;
        longer.insert(longer.end(), std::make_move_iterator(page.begin()), std::make_move_iterator(page.end()));
        keep(std::move(longer));
    } catch (...) {
        m_error = errorDescription(std::current_exception());
    }
    assign(m_busy, false);
}

void WorkspaceGitModel::toggle(const std::vector<std::string> &paths)
{
    std::set<std::string> chosen = selected();
    const bool allChosen = !paths.empty() && std::all_of(paths.begin(), paths.end(), [&chosen](const std::string &path) {
        return chosen.contains(path);
    });
    for (const std::string &path : paths) {
        if (allChosen)
            chosen.erase(path);
        else
            chosen.insert(path);
    }
    forgetChoice();
    assign(m_selection, std::optional(std::move(chosen)));
}

QCoro::Task<void> WorkspaceGitModel::prepare()
{
    if (m_busy)
        co_return;
    const std::shared_ptr<WorkspaceGitModel> self = shared_from_this();
    m_error.reset();
    m_notice.reset();
    assign(m_busy, true);
    try {
        WorkspaceGit::Review review = co_await m_operations.prepare(m_project, selected(), message());
        m_review = std::move(review);
    } catch (...) {
        m_error = errorDescription(std::current_exception());
    }
    assign(m_busy, false);
}

QCoro::Task<void> WorkspaceGitModel::commit(WorkspaceGit::Review review)
{
    if (m_busy)
        co_return;
    const std::shared_ptr<WorkspaceGitModel> self = shared_from_this();
    m_error.reset();
    ++s_activeCommits;
    assign(m_busy, true);
    try {
        const std::string id = co_await m_operations.commit(std::move(review), m_project, selected());
        m_selection.reset();
        forgetChoice();
        m_typedMessage.reset();
        m_review.reset();
        m_notice = "Committed " + id.substr(0, 8) + ".";
    } catch (...) {
        m_error = errorDescription(std::current_exception());
        m_review.reset();
    }
    // The commit counts until its closing refresh and notification are done,
    // so the application cannot quit between them.
    assign(m_busy, false);
    co_await refresh();
    m_hub.post(governanceSavedNotification, nullptr);
    --s_activeCommits;
}

QCoro::Task<void> WorkspaceGitModel::initialize()
{
    if (m_busy)
        co_return;
    const std::shared_ptr<WorkspaceGitModel> self = shared_from_this();
    m_error.reset();
    assign(m_busy, true);
    try {
        co_await m_operations.initialize(m_project);
    } catch (...) {
        m_error = errorDescription(std::current_exception());
    }
    assign(m_busy, false);
    co_await refresh();
}

} // namespace quorl
