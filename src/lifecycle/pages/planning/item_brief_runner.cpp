#include "lifecycle/pages/planning/item_brief_runner.h"

#include "app/detached_task.h"
#include "core/quorl_error.h"

namespace quorl {

ItemBriefRunner::ItemBriefRunner(QObject *parent) : QObject(parent) {}

void ItemBriefRunner::act(Work work, std::function<void()> then)
{
    if (m_sending)
        return;
    m_sending = true;
    Q_EMIT changed();
    startDetached(run(this, std::move(work), std::move(then)));
}

QCoro::Task<void> ItemBriefRunner::run(QPointer<ItemBriefRunner> self, Work work, std::function<void()> then)
{
    std::optional<std::string> failure;
    try {
        auto working = work();
        co_await std::move(working);
    } catch (...) {
        failure = errorDescription(std::current_exception());
    }
    // The brief may have left the screen while the work ran.
    if (!self)
        co_return;
    self->m_issue = failure;
    self->m_sending = false;
    Q_EMIT self->changed();
    if (!failure && then)
        then();
}

} // namespace quorl
