#pragma once

#include "lifecycle/engine/lifecycle_loader.h"
#include "lifecycle/engine/lifecycle_reload.h"
#include "lifecycle/engine/releases/releases_snapshot.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace quorl {

class ProjectStore;

// The one releases snapshot a releases view draws and the sentence of its
// last failed read. While shown it is kept current: a load at once, again
// 5 s after each load ends, and once per change the store announces. Only
// the load started last publishes, and a snapshot equal in content to the
// one held (whatever its `now`) leaves it in place. Main thread only.
class ReleasesBoardModel {
public:
    ReleasesBoardModel(Clock &clock, NotificationHub &hub);
    ~ReleasesBoardModel();
    ReleasesBoardModel(const ReleasesBoardModel &) = delete;
    ReleasesBoardModel &operator=(const ReleasesBoardModel &) = delete;

    const std::optional<ReleasesSnapshot> &snapshot() const { return m_loader.value(); }
    // Views show this in preference to the snapshot.
    const std::optional<std::string> &issue() const { return m_loader.issue(); }
    std::int64_t generation() const { return m_loader.generation(); }
    // Announces every publication of the snapshot or the issue.
    LifecycleLoading &loading() { return m_loader; }

    // One load; never throws. Without a store the board is emptied at once.
    QCoro::Task<void> load(std::shared_ptr<ProjectStore> store, std::optional<std::filesystem::path> project);

    // The view came on screen, or its record changed: a new store restarts
    // the reloads with a load at once.
    void shown(std::shared_ptr<ProjectStore> store, std::optional<std::filesystem::path> project);
    void hidden();
    bool keepingCurrent() const { return m_reload.running(); }

private:
    LifecycleLoader<ReleasesSnapshot> m_loader;
    LifecycleReload m_reload;
    std::weak_ptr<ProjectStore> m_store;
    std::optional<std::filesystem::path> m_project;
};

} // namespace quorl
