#pragma once

#include "core/json/json_value.h"
#include "record/types/stage.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorl {

class AppModel;
class ProjectStore;
class StoreSession;

// A tool's change stands once its store operation returned, so what the
// tool reads afterwards only adds to its answer: a failing read is logged
// and the tool answers with what it wrote, instead of an error that would
// send the agent retrying into a refusal.
void logReadAfterWrite(const QPointer<AppModel> &model, const std::string &tool, std::exception_ptr failure);
// The stored word of the subject's current stage, "done" once no stage is
// left; none, logged, when it cannot be read.
QCoro::Task<std::optional<std::string>> stageAfterWrite(std::shared_ptr<ProjectStore> store,
                                                        QPointer<AppModel> model, StageSubject subject,
                                                        std::string tool);
// Makes the tool's one write, then answers the subject's id under `key`
// and its stage after the write; the write's refusal is the tool's.
QCoro::Task<JSONValue> writeThenAnswerStage(std::shared_ptr<ProjectStore> store, QPointer<AppModel> model,
                                            std::string tool, std::string key, StageSubject subject,
                                            std::function<void(StoreSession &)> write);

} // namespace quorl
