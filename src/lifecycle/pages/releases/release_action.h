#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quorl {

class AppModel;
class EngineHandle;
class ProjectStore;
class StoreSession;

// What the release views say when they have no engine to act through.
QString recordNotOpenSentence();

// Whether the project's engine is there to act through, its record open.
bool releaseEngineOpen(const AppModel &model);

// Runs one action of a release view as a main-thread task: `operation` with
// the handle of the project's engine, then `finished` with none, or with
// the failure's sentence. Without an open engine `finished` gets the
// not-open sentence at once and false comes back. `finished` is skipped
// once `context` is gone.
using ReleaseOperation = std::function<QCoro::Task<void>(EngineHandle)>;
bool runReleaseAction(const AppModel &model, QObject &context, ReleaseOperation operation,
                      std::function<void(std::optional<QString>)> finished);

// Runs one change of the record as a main-thread task on the store's own
// executor, then `finished` as above; the pop-out and the settings pane
// write through the store they were given.
void runStoreWrite(std::shared_ptr<ProjectStore> store, std::function<void(StoreSession &)> change, QObject &context,
                   std::function<void(std::optional<QString>)> finished);

} // namespace quorl
