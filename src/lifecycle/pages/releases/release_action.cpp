#include "lifecycle/pages/releases/release_action.h"

#include "app/detached_task.h"
#include "app/model/app_model.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/engine_handle.h"
#include "record/project_store.h"

#include <QPointer>

namespace quorl {

namespace {

QCoro::Task<void> releaseActionRun(EngineHandle engine, QPointer<QObject> context,
                                   ReleaseOperation operation, std::function<void(std::optional<QString>)> finished)
{
    std::optional<QString> failure;
    try {
        auto running = operation(engine);
        co_await std::move(running);
    } catch (...) {
        failure = QString::fromStdString(errorDescription(std::current_exception()));
    }
    if (context && finished)
        finished(failure);
}

QCoro::Task<void> releaseStoreWrite(std::shared_ptr<ProjectStore> store, std::function<void(StoreSession &)> change,
                                    QPointer<QObject> context, std::function<void(std::optional<QString>)> finished)
{
    std::optional<QString> failure;
    try {
        auto writing = store->perform([change](StoreSession &session) { change(session); });
        co_await std::move(writing);
    } catch (...) {
        failure = QString::fromStdString(errorDescription(std::current_exception()));
    }
    if (context && finished)
        finished(failure);
}

} // namespace

QString recordNotOpenSentence()
{
    return QStringLiteral("The project's record is not open.");
}

bool releaseEngineOpen(const AppModel &model)
{
    return EngineHandle(model).isOpen();
}

bool runReleaseAction(const AppModel &model, QObject &context, ReleaseOperation operation,
                      std::function<void(std::optional<QString>)> finished)
{
    const EngineHandle engine(model);
    if (!engine.isOpen()) {
        if (finished)
            finished(recordNotOpenSentence());
        return false;
    }
    startDetached(releaseActionRun(engine, QPointer<QObject>(&context), std::move(operation),
                                   std::move(finished)));
    return true;
}

void runStoreWrite(std::shared_ptr<ProjectStore> store, std::function<void(StoreSession &)> change, QObject &context,
                   std::function<void(std::optional<QString>)> finished)
{
    startDetached(
        releaseStoreWrite(std::move(store), std::move(change), QPointer<QObject>(&context), std::move(finished)));
}

} // namespace quorl
