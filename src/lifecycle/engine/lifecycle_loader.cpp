#include "lifecycle/engine/lifecycle_loader.h"

#include "core/time/clock.h"
#include "record/project_store.h"

namespace quorl {

LifecycleLoading::LifecycleLoading(Clock &clock) : m_clock(clock) {}

LifecycleLoading::~LifecycleLoading() = default;

void LifecycleLoading::setIssue(std::optional<std::string> issue)
{
    m_issue = std::move(issue);
    announce();
}

QCoro::Task<void> LifecycleLoading::run(std::shared_ptr<ProjectStore> store, Read read, std::function<void()> clear,
                                        std::function<void()> apply)
{
    return readAndPublish(this, ++m_generation, std::move(store), m_clock.now(), std::move(read), std::move(clear),
                          std::move(apply));
}

QCoro::Task<void> LifecycleLoading::readAndPublish(QPointer<LifecycleLoading> self, std::int64_t own,
                                                   std::shared_ptr<ProjectStore> store, Date now, Read read,
                                                   std::function<void()> clear, std::function<void()> apply)
{
    if (!store) {
        clear();
        self->setIssue(std::nullopt);
        co_return;
    }
    std::optional<std::string> failure;
    try {
        auto reading = read(std::move(store), now);
        co_await std::move(reading);
    } catch (const LifecycleReadIssue &issue) {
        failure = issue.message();
    } catch (...) {
        failure = "The record could not be read: " + errorDescription(std::current_exception());
    }
    if (!self || self->m_generation != own)
        co_return;
    if (failure) {
        self->setIssue(std::move(failure));
        co_return;
    }
    apply();
    self->setIssue(std::nullopt);
}

bool LoadingDrawn::news(const LifecycleLoading &loading)
{
    if (m_valueChanges == loading.valueChanges() && m_issue == loading.issue())
        return false;
    m_valueChanges = loading.valueChanges();
    m_issue = loading.issue();
    return true;
}

} // namespace quorl
