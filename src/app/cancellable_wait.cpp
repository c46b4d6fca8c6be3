#include "app/cancellable_wait.h"

#include <QCoreApplication>

namespace quorl {

void CancellableWait::await_suspend(std::coroutine_handle<> awaiting)
{
    timer = clock.schedule(delay, [this, awaiting] {
        registration.release();
        awaiting.resume();
    });
    registration = cancellation.onCancel([this, awaiting] {
        cancelled = true;
        timer.cancel();
        QMetaObject::invokeMethod(QCoreApplication::instance(), [awaiting] { awaiting.resume(); },
                                  Qt::QueuedConnection);
    });
}

void CancellableWait::await_resume()
{
    timer.cancel();
    registration.release();
    if (cancelled || cancellation.isCancelled())
        throw CancellationError();
}

} // namespace quorl
