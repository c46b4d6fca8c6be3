#include "app/conversations/local_state_writes.h"

#include "app/conversations/conversation_runtime.h"
#include "core/processes/serial_executor.h"
#include "core/quorl_error.h"

namespace quorl {

LocalStateWrites::LocalStateWrites() : m_disk(std::make_shared<SerialExecutor>()) {}

// The writes still queued keep the worker through their own coroutines.
LocalStateWrites::~LocalStateWrites() = default;

LocalStateWrites::Queued LocalStateWrites::write(ConversationRuntime &runtime, const ConversationLocalStore &store,
                                                 ConversationLocalState state)
{
    auto written = std::make_shared<std::promise<void>>();
    Queued queued{++runtime.localStateWrites.queued, runtime.localStateWrites.changes, written->get_future().share()};
    std::function<void()> job = [store, id = runtime.id(), state = std::move(state), written] {
        try {
            store.write(id, state);
        } catch (...) {
            written->set_exception(std::current_exception());
            throw;
        }
        written->set_value();
    };
    // Nobody awaits the coroutine: it takes the outcome in itself.
    [[maybe_unused]] auto running = writing(&runtime, m_disk, std::move(job), queued.write, queued.changes);
    return queued;
}

bool LocalStateWrites::waitFor(ConversationRuntime &runtime, const Queued &queued)
{
    std::exception_ptr error;
    try {
        queued.done.get();
    } catch (...) {
        error = std::current_exception();
    }
    settle(runtime, queued.write, queued.changes, error);
    return !error;
}

void LocalStateWrites::refuse(ConversationRuntime &runtime, std::exception_ptr error)
{
    settle(runtime, ++runtime.localStateWrites.queued, runtime.localStateWrites.changes, error);
}

QCoro::Task<void> LocalStateWrites::writing(QPointer<ConversationRuntime> runtime, std::shared_ptr<SerialExecutor> disk,
                                            std::function<void()> job, std::uint64_t write, std::uint64_t changes)
{
    std::exception_ptr error;
    try {
        // Started outside the co_await: the compiler destroys temporaries
        // of an awaited expression twice.
        QCoro::Task<void> running = disk->run<void>(std::move(job));
        co_await std::move(running);
    } catch (...) {
        error = std::current_exception();
    }
    if (runtime)
        settle(*runtime, write, changes, error);
}

void LocalStateWrites::settle(ConversationRuntime &runtime, std::uint64_t write, std::uint64_t changes,
                              const std::exception_ptr &error)
{
    // A caller that waited took a later outcome in already.
    if (write <= runtime.localStateWrites.settled)
        return;
    runtime.localStateWrites.settled = write;
    if (error) {
        runtime.setLocalStateError("Draft and delivery recovery could not be saved. " + errorDescription(error));
        return;
    }
    if (changes == runtime.localStateWrites.changes)
        runtime.localStateDirty = false;
    runtime.setLocalStateError(std::nullopt);
}

} // namespace quorl
