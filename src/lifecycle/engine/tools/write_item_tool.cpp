#include "lifecycle/engine/tools/write_item_tool.h"

#include "core/quorl_error.h"
#include "lifecycle/engine/engine_subjects.h"
#include "lifecycle/engine/lifecycle_engine.h"
#include "lifecycle/engine/plans/plan_spec_reading.h"
#include "lifecycle/engine/plans/plan_specs.h"
#include "lifecycle/engine/plans/plan_steps.h"
#include "lifecycle/engine/plans/plan_writers.h"
#include "lifecycle/engine/plans/scope_links.h"
#include "lifecycle/engine/record/record_lookups.h"
#include "lifecycle/engine/tools/tool_result.h"
#include "lifecycle/engine/tools/tool_value.h"
#include "record/operations/stage_completion_operations.h"
#include "record/project_store.h"
#include "record/queries/work_queries.h"
#include "record/types/item.h"
#include "record/types/story_test.h"
#include "record/types/subtask.h"

namespace quorl {

QCoro::Task<JSONValue> writeItem(std::shared_ptr<LifecycleEngine> engine, LifecycleCaller caller,
                                 ToolArguments arguments)
{
    const std::string tool = arguments.tool();
    const EngineRecord store = engine->store();
    const QUuid itemID = quorl::itemID(caller, tool);
    auto requiring = engine->lookups().require<Item>(itemID);
    Item item = co_await std::move(requiring);

    // Every argument is read and checked before the first write.
    const ToolArguments fields = arguments.object("fields");
    std::optional<std::vector<QUuid>> scopes;
    if (std::optional<std::vector<std::string>> names = fields.optionalTexts("scopes")) {
        auto resolving = scopeIDs(engine, std::move(*names));
        scopes = co_await std::move(resolving);
    }
    std::optional<std::vector<TestSpec>> tests;
    if (std::optional<std::vector<ToolArguments>> list = fields.optionalList("tests")) {
        auto reading = testSpecs(engine, std::move(*list));
        tests = co_await std::move(reading);
    }
    std::optional<std::vector<SubtaskSpec>> subtasks;
    if (std::optional<std::vector<ToolArguments>> list = fields.optionalList("subtasks")) {
        auto reading = subtaskSpecs(engine, std::move(*list));
        subtasks = co_await std::move(reading);
    }
    Item changed = item;
    if (std::optional<std::string> title = fields.optionalText("title"))
        changed.title = std::move(*title);
    if (std::optional<ItemPriority> priority = fields.optionalChoice<ItemPriority>("priority"))
        changed.priority = *priority;
    if (std::optional<std::string> focus = fields.optionalText("focus"))
        changed.focus = std::move(*focus);
    const bool fieldsChange = changed != item;
    if (!fieldsChange && !scopes && !tests && !subtasks)
        throw QuorlError(tool + " needs at least one field to write.");

    Steps steps(tool);
    if (fieldsChange) {
        auto writing = steps.run<Item>("the item's fields", [store, changed]() -> QCoro::Task<Item> {
            auto updating = store->update(changed);
            co_return co_await std::move(updating);
        });
        item = co_await std::move(writing);
    }
    if (scopes) {
        auto writing = steps.run("the scopes it touches",
                                 [store, itemID, scopes]() { return linkItemScopes(store, itemID, *scopes); });
        co_await std::move(writing);
    }
    if (tests) {
        auto writing = steps.run("its tests", [engine, itemID, tests]() -> QCoro::Task<void> {
            auto linking = writeStoryTests(engine, itemID, *tests);
            co_await std::move(linking);
        });
        co_await std::move(writing);
    }
    if (subtasks) {
        auto writing = steps.run("its subtasks", [engine, itemID, subtasks]() -> QCoro::Task<void> {
            auto listing = writeSubtasks(engine, itemID, *subtasks);
            co_await std::move(listing);
        });
        co_await std::move(writing);
    }

    std::optional<ToolValue> stage;
    if (item.isStory()) {
        auto staging = store->perform(
            [itemID](StoreSession &session) { return currentStage(session, StageSubject::story(itemID)); });
        const std::optional<Stage> current = co_await std::move(staging);
        stage = ToolValue::text(stageWordOrDone(current));
    }
    auto listing = store->perform([itemID](StoreSession &session) { return subtasksOfStory(session, itemID); });
    const std::vector<Subtask> live = co_await std::move(listing);
    ToolValue::List written;
    for (const std::string &label : steps.done())
        written.push_back(ToolValue::text(label));
    ToolValue::List ids;
    for (const Subtask &subtask : live)
        ids.push_back(ToolValue::id(subtask.id));
    co_return ToolResult({{"item", ToolValue::id(itemID)},
                          {"written", ToolValue::list(std::move(written))},
                          {"stage", stage},
                          {"subtasks", ToolValue::list(std::move(ids))}});
}

} // namespace quorl
