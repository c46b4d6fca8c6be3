#include "lifecycle/models/test_batch_runs.h"

#include "app/detached_task.h"
#include "conversations/lifecycle/lifecycle_acting.h"
#include "core/quorl_error.h"

#include <QMetaObject>

#include <algorithm>

namespace quorl {

TestBatchRuns &TestBatchRuns::shared()
{
    static TestBatchRuns runs;
    return runs;
}

bool TestBatchRuns::isQueued(const QUuid &test, const std::string &project) const
{
    const auto entry = m_batches.find(project);
    if (entry == m_batches.end())
        return false;
    const std::vector<QUuid> &queue = entry->second.queue;
    return std::find(queue.begin(), queue.end(), test) != queue.end();
}

bool TestBatchRuns::isBusy(const QUuid &test, const std::string &project) const
{
    if (isQueued(test, project))
        return true;
    const auto entry = m_batches.find(project);
    return entry != m_batches.end() && entry->second.current == test;
}

void TestBatchRuns::run(const std::vector<QUuid> &tests, const std::string &project,
                        std::shared_ptr<LifecycleActing> actions, Report report)
{
    const bool idle = !m_batches.contains(project);
    m_acting[project] = Acting{std::move(actions), std::move(report)};
    Batch &batch = m_batches[project];
    for (const QUuid &test : tests) {
        const bool waiting = std::find(batch.queue.begin(), batch.queue.end(), test) != batch.queue.end();
        if (!waiting && batch.current != test)
            batch.queue.push_back(test);
    }
    Q_EMIT batchesChanged();
    if (!idle)
        return;
    // The loop begins from the event loop after this call returns, so the
    // caller sees its tests queued first.
    QMetaObject::invokeMethod(
        this, [this, project] { startDetached(loop(QPointer<TestBatchRuns>(this), project)); },
        Qt::QueuedConnection);
}

void TestBatchRuns::stop(const std::set<QUuid> &tests, const std::string &project,
                         std::shared_ptr<LifecycleActing> actions, Report report)
{
    const auto entry = m_batches.find(project);
    if (entry == m_batches.end())
        return;
    Batch &batch = entry->second;
    std::erase_if(batch.queue, [&](const QUuid &test) { return tests.contains(test); });
    Q_EMIT batchesChanged();
    if (batch.current && tests.contains(*batch.current))
        startDetached(cancel(std::move(actions), *batch.current, std::move(report)));
}

std::optional<QUuid> TestBatchRuns::takeNext(const std::string &project)
{
    const auto entry = m_batches.find(project);
    if (entry == m_batches.end())
        return std::nullopt;
    if (entry->second.queue.empty()) {
        m_batches.erase(entry);
        m_acting.erase(project);
        Q_EMIT batchesChanged();
        return std::nullopt;
    }
    const QUuid next = entry->second.queue.front();
    entry->second.queue.erase(entry->second.queue.begin());
    Q_EMIT batchesChanged();
    entry->second.current = next;
    Q_EMIT batchesChanged();
    return next;
}

void TestBatchRuns::finishCurrent(const std::string &project)
{
    const auto entry = m_batches.find(project);
    if (entry == m_batches.end())
        return;
    entry->second.current.reset();
    Q_EMIT batchesChanged();
}

QCoro::Task<void> TestBatchRuns::loop(QPointer<TestBatchRuns> runs, std::string project)
{
    while (runs) {
        const std::optional<QUuid> test = runs->takeNext(project);
        if (!test)
            co_return;
        // Copied before the wait: a later call may replace them meanwhile.
        const Acting acting = runs->m_acting.at(project);
        const std::shared_ptr<LifecycleActing> actions = acting.actions;
        const Report report = acting.report;
        try {
            auto running = actions->runTest(*test);
            co_await std::move(running);
        } catch (...) {
            report(errorDescription(std::current_exception()));
        }
        if (runs)
            runs->finishCurrent(project);
    }
}

QCoro::Task<void> TestBatchRuns::cancel(std::shared_ptr<LifecycleActing> actions, QUuid test, Report report)
{
    try {
        auto cancelling = actions->cancelGate(GateKind::test, test);
        co_await std::move(cancelling);
    } catch (...) {
        report(errorDescription(std::current_exception()));
    }
}

} // namespace quorl
