#pragma once

#include "lifecycle/engine/lifecycle_loader.h"
#include "lifecycle/engine/lifecycle_reload.h"
#include "lifecycle/engine/snapshot/work_snapshot.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace quorl {

class AppLog;
class ProjectStore;

// A work snapshot as a board holds it: two snapshots that differ only in
// their `now` are the same board, so a reload that only moved the clock
// publishes nothing. Boards of one record may hold the same snapshot.
struct WorkBoardSnapshot {
    std::shared_ptr<const WorkSnapshot> work;

    friend bool operator==(const WorkBoardSnapshot &lhs, const WorkBoardSnapshot &rhs)
    {
        return lhs.work == rhs.work || lhs.work->saysTheSame(*rhs.work);
    }
};

// The one work snapshot a board or work window draws and the sentence of
// its last failed read. While shown it is kept current: a load at once,
// again 5 s after each load ends, and once per change its store announces.
// Only the load started last publishes. A board's first load takes the
// snapshot another board of the record read moments ago where the record
// has not changed since (WorkBoardShelf). Main thread only.
class WorkBoardModel {
public:
    WorkBoardModel(Clock &clock, NotificationHub &hub, std::shared_ptr<AppLog> log = nullptr);
    ~WorkBoardModel();
    WorkBoardModel(const WorkBoardModel &) = delete;
    WorkBoardModel &operator=(const WorkBoardModel &) = delete;

    // None until a load has published one.
    const WorkSnapshot *snapshot() const { return m_loader.value() ? m_loader.value()->work.get() : nullptr; }
    // The same, for a view that keeps it beyond the next publication.
    std::shared_ptr<const WorkSnapshot> sharedSnapshot() const
    {
        return m_loader.value() ? m_loader.value()->work : nullptr;
    }
    // Views show this above or in place of the snapshot.
    const std::optional<std::string> &issue() const { return m_loader.issue(); }
    std::int64_t generation() const { return m_loader.generation(); }
    // Announces every publication of the snapshot or the issue.
    LifecycleLoading &loading() { return m_loader; }

    // One load; never throws. Without a store the board is emptied at once.
    // With a project folder the tonight time comes from its queue settings,
    // read before the snapshot is built; without one the snapshot has none.
    QCoro::Task<void> load(std::shared_ptr<ProjectStore> store, std::optional<std::filesystem::path> project);

    // The view came on screen, or its record changed: a new store restarts
    // the reloads with a load at once.
    void shown(std::shared_ptr<ProjectStore> store, std::optional<std::filesystem::path> project);
    void hidden();
    bool keepingCurrent() const { return m_reload.running(); }

private:
    LifecycleLoader<WorkBoardSnapshot> m_loader;
    LifecycleReload m_reload;
    std::shared_ptr<AppLog> m_log;
    std::weak_ptr<ProjectStore> m_store;
    std::optional<std::filesystem::path> m_project;
};

} // namespace quorl
