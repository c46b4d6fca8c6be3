#include "lifecycle/engine/snapshot/lifecycle_overview_model.h"

#include "app/app_log.h"
#include "record/project_store.h"

namespace quorl {

LifecycleOverviewModel::LifecycleOverviewModel(Clock &clock, std::shared_ptr<AppLog> log)
    : LifecycleOverviewModel(clock, [log](std::shared_ptr<ProjectStore> store, Date now) {
          return LifecycleOverview::load(std::move(store), now, log);
      })
{
}

LifecycleOverviewModel::LifecycleOverviewModel(Clock &clock, Reader read)
    : LifecycleLoading(clock), m_read(std::move(read))
{
}

LifecycleOverviewModel::~LifecycleOverviewModel() = default;

void LifecycleOverviewModel::setPeek(std::optional<QUuid> peek)
{
    if (peek == m_peek)
        return;
    m_peek = peek;
    announce();
}

QCoro::Task<void> LifecycleOverviewModel::load(std::shared_ptr<ProjectStore> store)
{
    auto result = std::make_shared<std::optional<LifecycleOverview>>();
    auto read = [this, result](std::shared_ptr<ProjectStore> on, Date now) { return into(m_read, result, on, now); };
    return run(
        std::move(store), std::move(read),
        [this] {
            const bool held = !(m_overview == LifecycleOverview{});
            m_overview = {};
            m_peek.reset();
            if (held)
                announceValue();
            else
                announce();
        },
        [this, result] {
            if (!(m_overview == **result)) {
                m_overview = std::move(**result);
                announceValue();
            }
        });
}

QCoro::Task<void> LifecycleOverviewModel::into(Reader read, std::shared_ptr<std::optional<LifecycleOverview>> result,
                                               std::shared_ptr<ProjectStore> store, Date now)
{
    auto reading = read(std::move(store), now);
    *result = co_await std::move(reading);
}

} // namespace quorl
