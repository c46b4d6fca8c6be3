#include "lifecycle/engine/lifecycle_loader.h"

#include "core/time/clock.h"
#include "record/project_store.h"

namespace quorl {

LifecycleLoading::LifecycleLoading(Clock &clock) : m_clock(clock) {}

LifecycleLoading::~LifecycleLoading()
{
    *m_alive = false;
}

void LifecycleLoading::setIssue(std::optional<std::string> issue)
{
    m_issue = std::move(issue);
    announce();
}

QCoro::Task<void> LifecycleLoading::run(std::shared_ptr<ProjectStore> store, Read read, std::function<void()> clear,
                                        std::function<void()> apply)
{
    const std::int64_t own = ++m_generation;
    if (!store) {
        clear();
        setIssue(std::nullopt);
        co_return;
    }
    const std::shared_ptr<bool> alive = m_alive;
    const Date now = m_clock.now();
    std::optional<std::string> failure;
    try {
        auto reading = read(std::move(store), now);
        co_await std::move(reading);
    } catch (const LifecycleReadIssue &issue) {
        failure = issue.message();
    } catch (...) {
        failure = "The record could not be read: " + errorDescription(std::current_exception());
    }
    if (!*alive || m_generation != own)
        co_return;
    if (failure) {
        setIssue(std::move(failure));
        co_return;
    }
    apply();
    setIssue(std::nullopt);
}

} // namespace quorl
