#pragma once

#include "lifecycle/engine/lifecycle_loader.h"
#include "lifecycle/engine/snapshot/lifecycle_overview.h"

#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class AppLog;

// The current overview of one open project, for every view that draws it.
// It reloads only when its owners ask: they drive the reloads, so it holds
// no timer and observes nothing. Of overlapping loads only the one started
// last may publish; an equal overview is not published again; a failed
// load keeps the overview and the peek and puts the failure in `issue`.
// Main thread only.
class LifecycleOverviewModel final : public LifecycleLoading {
    Q_OBJECT
public:
    using Reader = std::function<QCoro::Task<LifecycleOverview>(std::shared_ptr<ProjectStore>, Date)>;

    explicit LifecycleOverviewModel(Clock &clock, std::shared_ptr<AppLog> log = nullptr);
    // With the read the tests hold back.
    LifecycleOverviewModel(Clock &clock, Reader read);
    ~LifecycleOverviewModel() override;

    const LifecycleOverview &overview() const { return m_overview; }
    // The input whose decision popout is open over the workspace.
    const std::optional<QUuid> &peek() const { return m_peek; }
    void setPeek(std::optional<QUuid> peek);

    // Never throws. Without a store the overview is emptied at once and the
    // issue and the peek cleared.
    QCoro::Task<void> load(std::shared_ptr<ProjectStore> store);

private:
    static QCoro::Task<void> into(Reader read, std::shared_ptr<std::optional<LifecycleOverview>> result,
                                  std::shared_ptr<ProjectStore> store, Date now);

    Reader m_read;
    LifecycleOverview m_overview;
    std::optional<QUuid> m_peek;
};

} // namespace quorl
