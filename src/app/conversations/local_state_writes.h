#pragma once

#include "conversations/conversation_local_store.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <memory>

namespace quorl {

class ConversationRuntime;
class SerialExecutor;

// Writes the conversations' local state files on a worker thread of their
// own, one after another in the order asked, so that a slow or stalled disk
// never holds the window and a later state of a conversation is never
// overtaken by an earlier one. Each outcome is taken into its runtime on the
// main thread in the same order: a failure sets the runtime's local-state
// error; a success clears it, and clears the dirty mark when no change was
// reported since the written state was built. A runtime gone by then is
// simply not told.
class LocalStateWrites {
public:
    // One queued write; `done` is ready once the file is written, or holds
    // why it was not.
    struct Queued {
        std::uint64_t write = 0;
        std::uint64_t changes = 0;
        std::shared_future<void> done;
    };

    LocalStateWrites();
    ~LocalStateWrites();
    LocalStateWrites(const LocalStateWrites &) = delete;
    LocalStateWrites &operator=(const LocalStateWrites &) = delete;

    // Queues the write of `state`, built from `runtime` just now.
    Queued write(ConversationRuntime &runtime, const ConversationLocalStore &store, ConversationLocalState state);

    // Blocks until the queued write has ended and takes its outcome into the
    // runtime at once, for the callers that must know it before they go on;
    // whether the file was written.
    static bool waitFor(ConversationRuntime &runtime, const Queued &queued);
    // A state that could not even be built counts as the runtime's newest
    // outcome, so no earlier write still under way clears its error.
    static void refuse(ConversationRuntime &runtime, std::exception_ptr error);

private:
    static QCoro::Task<void> writing(QPointer<ConversationRuntime> runtime, std::shared_ptr<SerialExecutor> disk,
                                     std::function<void()> job, std::uint64_t write, std::uint64_t changes);
    static void settle(ConversationRuntime &runtime, std::uint64_t write, std::uint64_t changes,
                       const std::exception_ptr &error);

    std::shared_ptr<SerialExecutor> m_disk;
};

} // namespace quorl
