#include "core/processes/serial_executor.h"
#include "support/run_task.h"

#include <QThread>

#include <atomic>
#include <future>
#include <stdexcept>

#include <gtest/gtest.h>

namespace quorl {
namespace {

using testing::runTask;

TEST(SerialExecutor, RunsJobsOneAtATimeInOrderOffTheMainThread)
{
    SerialExecutor executor;
    QThread *const main = QThread::currentThread();
    std::vector<int> order;
    std::atomic<int> running = 0;
    std::vector<QCoro::Task<int>> tasks;
    for (int index = 0; index < 20; ++index) {
        tasks.push_back(executor.run<int>([&, index] {
            EXPECT_EQ(running.fetch_add(1), 0);
            EXPECT_NE(QThread::currentThread(), main);
            order.push_back(index);
            running.fetch_sub(1);
            return index * 2;
        }));
    }
    for (int index = 0; index < 20; ++index)
        EXPECT_EQ(runTask(std::move(tasks[std::size_t(index)])), index * 2);
    std::vector<int> expected(20);
    for (int index = 0; index < 20; ++index)
        expected[std::size_t(index)] = index;
    EXPECT_EQ(order, expected);
}

TEST(SerialExecutor, ResumesTheAwaitingCoroutineOnTheMainThreadWithTheJobsError)
{
    SerialExecutor executor;
    QThread *const main = QThread::currentThread();
    QThread *resumedOn = nullptr;
    auto awaiting = [&]() -> QCoro::Task<std::string> {
        try {
            co_await executor.run<void>([] { throw std::runtime_error("job failed"); });
        } catch (const std::runtime_error &error) {
            resumedOn = QThread::currentThread();
            co_return error.what();
        }
        co_return "";
    };
    EXPECT_EQ(runTask(awaiting()), "job failed");
    EXPECT_EQ(resumedOn, main);
}

TEST(SerialExecutor, FinishesQueuedJobsBeforeItStops)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> ran = 0;
    std::vector<QCoro::Task<void>> tasks;
    {
        SerialExecutor executor;
        tasks.push_back(executor.run<void>([released, &ran] {
            released.wait();
            ++ran;
        }));
        for (int index = 0; index < 3; ++index)
            tasks.push_back(executor.run<void>([&ran] { ++ran; }));
        release.set_value();
    }
    EXPECT_EQ(ran, 4);
    for (auto &task : tasks)
        runTask(std::move(task));
}

} // namespace
} // namespace quorl
