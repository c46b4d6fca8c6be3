#include "lifecycle/engine/stage_after_write.h"

#include "app/app_log.h"
#include "app/model/app_model.h"
#include "core/quorl_error.h"
#include "lifecycle/engine/tools/tool_result.h"
#include "record/project_store.h"
#include "record/operations/stage_completion_operations.h"

namespace quorl {

void logReadAfterWrite(const QPointer<AppModel> &model, const std::string &tool, std::exception_ptr failure)
{
    if (AppModel *session = model.data())
        if (const auto log = session->sharedLog())
            log->record(tool + " made its change, but a read after it failed: " + errorDescription(failure),
                        LogCategory::engine);
}

QCoro::Task<std::optional<std::string>> stageAfterWrite(std::shared_ptr<ProjectStore> store,
                                                        QPointer<AppModel> model, StageSubject subject,
                                                        std::string tool)
{
    std::exception_ptr failure;
    try {
        auto reading = store->perform([subject](StoreSession &session) { return currentStage(session, subject); });
        const std::optional<Stage> stage = co_await std::move(reading);
        co_return stageWordOrDone(stage);
    } catch (...) {
        failure = std::current_exception();
    }
    logReadAfterWrite(model, tool, failure);
    co_return std::nullopt;
}

QCoro::Task<JSONValue> writeThenAnswerStage(std::shared_ptr<ProjectStore> store, QPointer<AppModel> model,
                                            std::string tool, std::string key, StageSubject subject,
                                            std::function<void(StoreSession &)> write)
{
    auto writing = store->perform([write](StoreSession &session) { write(session); });
    co_await std::move(writing);
    auto staging = stageAfterWrite(store, model, subject, tool);
    const std::optional<std::string> stage = co_await std::move(staging);
    std::optional<ToolValue> stageValue;
    if (stage)
        stageValue = ToolValue::text(*stage);
    co_return ToolResult({{key, ToolValue::id(subject.id())}, {"stage", stageValue}});
}

} // namespace quorl
